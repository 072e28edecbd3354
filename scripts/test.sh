#!/bin/sh
# Sets up, builds and runs every test: unit, widget (offscreen), end-to-end (Xvfb), package, and
# the Windows build under Wine.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure -j "$(nproc)"
# The Windows backends and the core again, cross-built with mingw-w64 and run under Wine.
"$top/scripts/test-windows.sh" "$top/build-windows"
