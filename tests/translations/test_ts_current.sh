#!/bin/sh
# The English translation holds exactly the texts that lupdate extracts from the sources, each
# translated: a text left unmarked, a context the table does not use or a translation nobody
# looks up any more shows up as a difference.
# Usage: test_ts_current.sh LUPDATE SOURCE_DIR
set -eu
lupdate=$1
top=$2
ts="$top/res/translations/murivo_en.ts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$ts" "$scratch/murivo_en.ts"
cd "$top"
"$lupdate" -silent src -ts "$scratch/murivo_en.ts" -locations none -no-obsolete
if ! diff -u "$ts" "$scratch/murivo_en.ts"; then
    echo "res/translations/murivo_en.ts is not what lupdate extracts from src/ (above)" >&2
    exit 1
fi
if grep -n 'type="unfinished"' "$ts"; then
    echo "res/translations/murivo_en.ts: texts without an English text (above)" >&2
    exit 1
fi
