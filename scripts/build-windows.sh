#!/bin/sh
# Builds the whole program and its tests for Windows with mingw-w64 against a static Qt for
# Windows; scripts/test-windows.sh runs them under Wine.
# Usage: scripts/build-windows.sh [build folder]   (default: build-windows/ in the repository)
# MURIVO_QT_WINDOWS names a Qt for Windows already built by scripts/build-qt-windows.sh; without
# it that script runs first (and reuses its cache when the stamp matches).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-windows"}
mkdir -p "$build"
build=$(cd "$build" && pwd)

qt=${MURIVO_QT_WINDOWS:-}
if [ -z "$qt" ]; then
    qt=$("$top/scripts/build-qt-windows.sh" | tail -n 1)
fi

# The layer check (tests/layout) reads the targets from CMake's file API, asked for before the
# first configure.
mkdir -p "$build/.cmake/api/v1/query"
: >"$build/.cmake/api/v1/query/codemodel-v2"
# Qt's toolchain file finds the Windows Qt and the host's moc, uic and rcc, then hands over to
# ours for the compiler, the static runtime and Wine as the emulator. -O1: the build is what
# takes time here, and nothing in the program is hot; the Qt and GoogleTest headers are parsed
# once per test program.
cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
    -DMURIVO_PRECOMPILE_HEADERS=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"
