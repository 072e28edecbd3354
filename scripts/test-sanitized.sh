#!/bin/sh
# Builds the unit and widget tests with AddressSanitizer and UndefinedBehaviorSanitizer into their
# own folder (default: build-asan/) and runs them; any report fails the run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-asan"}
# clang compiles this faster than g++; -O1, line tables only and precompiled Qt headers keep the
# build short while the reports still name file and line.
flags="-O1 -gline-tables-only -fsanitize=address,undefined -fno-sanitize-recover=all"
flags="$flags -fno-omit-frame-pointer"
CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DMURIVO_PRECOMPILE_HEADERS=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target murivo_unit_tests murivo_gui_tests
# Leak checking stays off: Qt and the font libraries keep caches until exit by design.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -L '^(unit|widget)$'
