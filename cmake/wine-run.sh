#!/bin/sh
# Runs one Windows test program under Wine (the cross build's emulator): wine-run.sh WINE PROGRAM
# [ARGUMENTS...]. With many programs starting at once, Wine now and then ends one before it runs
# at all: a failure status and not one byte of output, where every test program here prints its
# first line at once. Such a start, and only such a start, is made once more, with a note.
wine=$1
shift
out=$(mktemp) || exit 1
trap 'cat "$out"; rm -f "$out"' EXIT
trap 'exit 143' TERM INT
"$wine" "$@" >"$out" 2>&1
status=$?
if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
    echo "wine-run.sh: Wine ended $1 with status $status before it printed anything; starting it again" >"$out"
    "$wine" "$@" >>"$out" 2>&1
    status=$?
fi
exit "$status"
