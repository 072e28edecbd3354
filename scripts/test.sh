#!/bin/sh
# Sets up, builds and runs every test: unit, widget (offscreen), end-to-end (Xvfb), package, the
# sanitizer build, the settings fuzz target, and the Windows build under Wine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

# Qt for Windows takes longest to build (when its cache is cold): it builds in the background, at
# the lowest priority, while the native build and tests run; those mostly wait for X servers and
# tray hosts, and that idle time goes to Qt.
mkdir -p "$top/build"
qt_log="$top/build/build-qt-windows.log"
setsid nice -n 19 "$top/scripts/build-qt-windows.sh" >"$qt_log" 2>&1 &
qt_pid=$!
trap 'kill -TERM -"$qt_pid" 2>/dev/null || true' EXIT INT TERM

"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
# The unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# settings reader and store under libFuzzer for a minute.
"$top/scripts/test-sanitized.sh" "$top/build-asan"
"$top/scripts/fuzz-settings.sh" "$top/build-fuzz" 60

# The whole program again, built for Windows with mingw-w64, and its tests under Wine.
if ! wait "$qt_pid"; then
    cat "$qt_log" >&2
    exit 1
fi
trap - EXIT INT TERM
cat "$qt_log"
MURIVO_QT_WINDOWS=$(tail -n 1 "$qt_log") "$top/scripts/test-windows.sh" "$top/build-windows"
