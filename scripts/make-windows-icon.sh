#!/bin/sh
# Makes res/murivo.ico from res/icons/murivo.svg: the sizes Windows asks for at 100 % to 250 %
# (16, 20, 24, 32, 40, 48, 64 and 256 pixels). ImageMagick writes each as a bitmap; the 256-pixel
# image is then stored as PNG, as Windows reads it, which keeps the file small.
# Usage: scripts/make-windows-icon.sh   (needs rsvg-convert, ImageMagick's convert and python3)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pictures=""
for size in 256 64 48 40 32 24 20 16; do
    rsvg-convert -w "$size" -h "$size" "$top/res/icons/murivo.svg" -o "$work/$size.png"
    pictures="$pictures $work/$size.png"
done
# shellcheck disable=SC2086
convert $pictures "$work/bitmaps.ico"
python3 - "$work/bitmaps.ico" "$work/256.png" "$top/res/murivo.ico" <<'PYTHON'
import struct
import sys

bitmaps, png, out = sys.argv[1:]
data = open(bitmaps, "rb").read()
reserved, kind, count = struct.unpack_from("<HHH", data, 0)
entries = [list(struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)) for i in range(count)]
images = [data[e[7]:e[7] + e[6]] for e in entries]
for i, e in enumerate(entries):
    if e[0] == 0 and e[1] == 0:  # 256 pixels
        images[i] = open(png, "rb").read()
offset = 6 + 16 * count
header = struct.pack("<HHH", reserved, kind, count)
for e, image in zip(entries, images):
    e[6], e[7] = len(image), offset
    offset += len(image)
    header += struct.pack("<BBBBHHII", *e)
open(out, "wb").write(header + b"".join(images))
PYTHON
