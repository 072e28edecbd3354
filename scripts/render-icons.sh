#!/bin/sh
# Renders the program's PNG icons from res/icons/murivo.svg (needs rsvg-convert, librsvg2-bin).
# The PNGs are kept in the repository, so building never needs this script.
set -eu
dir="$(cd "$(dirname "$0")/../res/icons" && pwd)"
for size in 16 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$dir/murivo-$size.png" "$dir/murivo.svg"
done
