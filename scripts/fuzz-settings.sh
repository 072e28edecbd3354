#!/bin/sh
# Builds the settings fuzz target with clang's libFuzzer (and AddressSanitizer and
# UndefinedBehaviorSanitizer) into its own folder and runs it for a bounded time from the seed
# corpus in tests/fuzz/corpus. Fails on a crash, a sanitizer report, a broken round trip or an
# input that takes more than a second.
# Usage: scripts/fuzz-settings.sh [build folder] [seconds]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$top/build-fuzz"}
seconds=${2:-60}
mkdir -p "$build/corpus"
# The project's warnings, as errors.
clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers -Werror \
    -I"$top/src" -I"$top/res" -DMURIVO_VERSION='"fuzz"' \
    "$top/tests/fuzz/SettingsFuzz.cpp" "$top"/src/log/Log.cpp "$top"/src/settings/DataStore.cpp \
    "$top"/src/settings/IniDocument.cpp "$top"/src/settings/IniProfileFile.cpp \
    "$top"/src/settings/AtomicFile.cpp "$top"/src/settings/ProfileError.cpp \
    "$top"/src/settings/IniLocation.cpp "$top"/src/settings/IntervalOptions.cpp \
    "$top"/src/settings/IntervalTable.cpp "$top"/src/platform/linux/OpenProfileFile.cpp \
    "$top"/src/platform/linux/AtomicReplace.cpp "$top"/src/platform/linux/IniFileAccess.cpp \
    "$top"/src/platform/linux/IniPlaces.cpp "$top"/src/platform/linux/FolderExistenceTest.cpp \
    -o "$build/settings_fuzz"
# The saves go to memory where there is a tmpfs: syncing to a disk would make every input slow.
# The folder is this script's to remove, however the target ends (libFuzzer leaves a finding
# with _Exit) or this script is stopped.
scratch_parent=$build
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch_parent=/dev/shm
fi
scratch=$(mktemp -d "$scratch_parent/murivo-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# New inputs go to the build folder's corpus; the seeds in the repository stay as they are.
MURIVO_FUZZ_SCRATCH="$scratch" ASAN_OPTIONS=detect_leaks=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/settings_fuzz" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/" \
    "$build/corpus" "$top/tests/fuzz/corpus" &
fuzz=$!
# Stopped, this script stops the target too, and then removes the folder.
trap 'kill -TERM "$fuzz" 2>/dev/null; wait "$fuzz" || true; exit 143' TERM INT
status=0
wait "$fuzz" || status=$?
exit "$status"
