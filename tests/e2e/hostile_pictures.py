"""Picture files that claim or ask far more than they hold, made from small ImageMagick output:
a progressive JPEG whose frame claims a huge size, a progressive JPEG that repeats one scan, an
RLE8 BMP that claims a huge size, a JPEG cut short."""

import struct
import subprocess


def _convert(args, path):
    subprocess.run(["convert"] + args + [path], check=True)


def _read(path):
    with open(path, "rb") as f:
        return f.read()


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def _segments(data):
    """(marker, start, end) of every segment after SOI; a scan's entropy data belongs to it."""
    at, found = 2, []
    while at + 4 <= len(data):
        assert data[at] == 0xFF, "not at a marker"
        marker = data[at + 1]
        if marker == 0xD9:
            found.append((marker, at, at + 2))
            break
        end = at + 2 + struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker == 0xDA:
            # Entropy-coded data runs to the next marker that is no stuffed 0xFF00 or restart.
            while not (data[end] == 0xFF and data[end + 1] not in (0x00, *range(0xD0, 0xD8))):
                end += 1
        found.append((marker, at, end))
        at = end
    return found


def progressive_claiming(path, width, height):
    """A small progressive JPEG whose frame header says width x height."""
    _convert(["-size", "16x16", "gradient:red-blue", "-interlace", "JPEG", "-quality", "90"], path)
    data = bytearray(_read(path))
    for marker, start, _ in _segments(data):
        if marker == 0xC2:
            struct.pack_into(">HH", data, start + 5, height, width)
    _write(path, data)
    return path


def scan_bomb(path, scans, size="1024x1024"):
    """A progressive JPEG whose shortest scan is repeated until it has `scans` scans."""
    _convert(["-size", size, "gradient:red-blue", "-interlace", "JPEG", "-quality", "90"], path)
    data = _read(path)
    segments = _segments(data)
    sos = [(s, e) for marker, s, e in segments if marker == 0xDA]
    last = min((data[s:e] for s, e in sos), key=len)
    eoi = segments[-1][1]
    with open(path, "wb") as out:
        out.write(data[:eoi])
        out.write(last * (scans - len(sos)))
        out.write(b"\xff\xd9")
    return path


def rle8_bmp_claiming(path, side):
    """An RLE8 BMP of side x side whose data ends at once (every pixel palette entry 0)."""
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    pixels = b"\x00\x01"  # end of bitmap
    offset = 14 + 40 + len(palette)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(pixels), 2835, 2835, 256, 0)
    with open(path, "wb") as out:
        out.write(header + info + palette + pixels)
    return path


def truncated_jpeg(path, size):
    """A baseline JPEG (a gradient, so that most of it is data) cut in the middle of its scan."""
    _convert(["-size", size, "gradient:orange-yellow", "-quality", "90"], path)
    data = _read(path)
    (start, end), = [(s, e) for marker, s, e in _segments(data) if marker == 0xDA]
    _write(path, data[:(start + end) // 2])
    return path
