#!/bin/sh
# Sets up, builds and runs every test: unit, widget (offscreen), end-to-end (Xvfb), package, the
# sanitizer build, the settings fuzz target, and the Windows build under Wine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
# The unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then the
# settings reader and store under libFuzzer for a minute.
"$top/scripts/test-sanitized.sh" "$top/build-asan"
"$top/scripts/fuzz-settings.sh" "$top/build-fuzz" 60
# The Windows backends and the core again, cross-built with mingw-w64 and run under Wine.
"$top/scripts/test-windows.sh" "$top/build-windows"
