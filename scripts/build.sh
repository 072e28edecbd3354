#!/bin/sh
# Configures and builds Murivo and its tests into build/ (or the folder given).
# Usage: scripts/build.sh [build folder [cmake options...]]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build"}
[ "$#" -gt 0 ] && shift
# The layer check (tests/layout) reads the targets from CMake's file API, asked for before the
# first configure.
mkdir -p "$build/.cmake/api/v1/query"
: >"$build/.cmake/api/v1/query/codemodel-v2"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
