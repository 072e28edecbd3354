#!/bin/sh
# Sets up, builds and runs every test: unit, widget (offscreen), end-to-end (Xvfb), package, the
# sanitizer build, the settings and picture fuzz targets, and the Windows build under Wine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"

# Qt for Windows takes longest to build (when its cache is cold), and the program for Windows
# needs it: both build in the background, at the lowest priority, while the native build and
# tests run; those mostly wait for X servers and tray hosts, and that idle time goes to them.
mkdir -p "$top/build"
qt_log="$top/build/build-qt-windows.log"
windows_log="$top/build/build-windows.log"
setsid nice -n 19 sh -c '"$1/scripts/build-qt-windows.sh" >"$2" 2>&1 &&
    MURIVO_QT_WINDOWS=$(tail -n 1 "$2") "$1/scripts/build-windows.sh" "$1/build-windows"' \
    sh "$top" "$qt_log" >"$windows_log" 2>&1 &
windows_pid=$!
trap 'kill -TERM -"$windows_pid" 2>/dev/null || true' EXIT INT TERM

# Precompiled headers: the same code, with the Qt and GoogleTest headers parsed once per target.
# Every build of this command treats a warning as an error.
"$top/scripts/build.sh" "$top/build" -DMURIVO_PRECOMPILE_HEADERS=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
# The unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
"$top/scripts/test-sanitized.sh" "$top/build-asan"

if ! wait "$windows_pid"; then
    cat "$qt_log" "$windows_log" >&2
    exit 1
fi
trap - EXIT INT TERM
cat "$qt_log" "$windows_log"
# The tests under Wine wait on Wine's processes much of the time: the settings reader and store,
# and the picture readers and scaler, run under libFuzzer for a minute each beside them, at once,
# in a build of their own.
fuzz_log="$top/build/fuzz-settings.log"
"$top/scripts/fuzz-settings.sh" "$top/build-fuzz" 60 >"$fuzz_log" 2>&1 &
fuzz_pid=$!
pictures_log="$top/build/fuzz-pictures.log"
"$top/scripts/fuzz-pictures.sh" "$top/build-fuzz" 60 >"$pictures_log" 2>&1 &
pictures_pid=$!
trap 'kill -TERM "$fuzz_pid" "$pictures_pid" 2>/dev/null || true' EXIT INT TERM
# The whole program again, built for Windows with mingw-w64, and its tests under Wine.
status=0
MURIVO_QT_WINDOWS=$(tail -n 1 "$qt_log") "$top/scripts/test-windows.sh" "$top/build-windows" ||
    status=$?
fuzz_status=0
wait "$fuzz_pid" || fuzz_status=$?
pictures_status=0
wait "$pictures_pid" || pictures_status=$?
trap - EXIT INT TERM
cat "$fuzz_log"
# Qt's plugins complain of every broken file on stderr; the findings and figures are what count.
grep -v '^libpng' "$pictures_log" || true
if [ "$fuzz_status" -ne 0 ]; then
    echo "test.sh: the settings fuzz target failed" >&2
    exit "$fuzz_status"
fi
if [ "$pictures_status" -ne 0 ]; then
    echo "test.sh: the picture fuzz target failed" >&2
    exit "$pictures_status"
fi
exit "$status"
