#!/bin/sh
# Builds the picture fuzz target (the JPEG, BMP and Qt readers and the cover scaler) with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into its own folder, writes its
# seeds there (tests/fuzz/PictureSeeds.cpp: every BMP and JPEG kind, and hostile headers) and
# runs it for a bounded time. Fails on a crash, a sanitizer report, a reader that breaks its
# word, an input slower than 10 s, or one that takes more memory than a picture may: 400 MB,
# which the refused headers among the seeds pass by gigabytes when nothing stops them.
# Usage: scripts/fuzz-pictures.sh [build folder] [seconds]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-fuzz"}
seconds=${2:-60}
mkdir -p "$build/picture-corpus" "$build/picture-seeds"
# shellcheck disable=SC2046 # pkg-config's words are separate arguments
set -- $(pkg-config --cflags --libs Qt6Gui libjpeg)
readers="$top/src/platform/linux/PictureRowReader.cpp $top/src/platform/linux/JpegRowReader.cpp
    $top/src/platform/linux/BmpRowReader.cpp $top/src/platform/linux/CoverScaler.cpp"
clang++ -std=c++20 -O1 -g -fPIC "-I$top/src" "-I$top/tests/support" \
    "$top/tests/fuzz/PictureSeeds.cpp" "$@" -o "$build/picture_seeds"
"$build/picture_seeds" "$build/picture-seeds"
# shellcheck disable=SC2086 # one word per source
clang++ -std=c++20 -O1 -g -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    "-I$top/src" "$top/tests/fuzz/PictureFuzz.cpp" $readers "$@" -o "$build/picture_fuzz"
# ASan keeps freed memory aside to find late uses: a little of it, so that the limit is the
# program's own memory. New inputs go to the build folder's corpus.
ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/picture_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=400 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/picture-" \
    "$build/picture-corpus" "$build/picture-seeds" &
fuzz=$!
trap 'kill -TERM "$fuzz" 2>/dev/null; wait "$fuzz" || true; exit 143' TERM INT
status=0
wait "$fuzz" || status=$?
exit "$status"
