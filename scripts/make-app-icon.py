#!/usr/bin/env python3
"""Draws the program's icon resources/KolaPeek2.ico: a page of text under a magnifying
glass, at 16, 24, 32, 48 and 256 pixels (32-bit images; the 256-pixel one stored as PNG).
Shapes are laid out on a 16-unit grid whose edges fall on whole pixels at 16, 32 and 48,
and anti-aliased by supersampling. Standard library only."""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import in_polygon, seg_dist  # noqa: E402

SIZES = [16, 24, 32, 48, 256]

PAGE = [(2, 1), (9, 1), (12, 4), (12, 15), (2, 15)]
PAGE_INNER = [(3, 2), (8.6, 2), (11, 4.4), (11, 14), (3, 14)]
FOLD = [(9, 1), (9, 4), (12, 4)]
LINES = [(4, 4, 10, 5), (4, 6, 10, 7), (4, 8, 9, 9), (4, 10, 7, 11), (4, 12, 7, 13)]
LENS = (10.5, 10.5)
LENS_OUTER = 4.3
LENS_INNER = 2.9
HANDLE = ((13.6, 13.6), (14.7, 14.7), 1.2)

OUTLINE = (0x33, 0x3C, 0x48)
PAPER = (0xFF, 0xFF, 0xFF)
FOLD_GREY = (0xB4, 0xBE, 0xC8)
TEXT_BLUE = (0x2A, 0x66, 0xCC)
RING = (0x26, 0x2E, 0x38)
GLASS = (0xBE, 0xE4, 0xFF)
GLASS_ALPHA = 0.75
HANDLE_ORANGE = (0xE6, 0x7A, 0x18)


def seg_dist_points(px, py, a, b):
    return seg_dist(px, py, a[0], a[1], b[0], b[1])


def layers(x, y):
    """The layers covering the design point (x, y), bottom first: (colour, alpha)."""
    result = []
    if in_polygon(x, y, PAGE):
        if in_polygon(x, y, FOLD):
            result.append((FOLD_GREY, 1.0))
        elif in_polygon(x, y, PAGE_INNER):
            result.append((PAPER, 1.0))
            for (l, t, r, b) in LINES:
                if l <= x < r and t <= y < b:
                    result.append((TEXT_BLUE, 1.0))
        else:
            result.append((OUTLINE, 1.0))
    if seg_dist_points(x, y, FOLD[0], FOLD[2]) <= 0.5 and in_polygon(x, y, PAGE):
        result.append((OUTLINE, 1.0))
    d = math.hypot(x - LENS[0], y - LENS[1])
    if d <= LENS_INNER:
        result.append((GLASS, GLASS_ALPHA))
    elif d <= LENS_OUTER:
        result.append((RING, 1.0))
    elif seg_dist_points(x, y, HANDLE[0], HANDLE[1]) <= HANDLE[2]:
        result.append((HANDLE_ORANGE, 1.0))
    return result


def render(size):
    """Straight-alpha RGBA rows, top row first."""
    sub = 4 if size <= 48 else 3
    scale = 16.0 / size
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied
            for sy in range(sub):
                for sx in range(sub):
                    x = (px + (sx + 0.5) / sub) * scale
                    y = (py + (sy + 0.5) / sub) * scale
                    r = g = b = a = 0.0
                    for colour, alpha in layers(x, y):
                        r = colour[0] * alpha + r * (1 - alpha)
                        g = colour[1] * alpha + g * (1 - alpha)
                        b = colour[2] * alpha + b * (1 - alpha)
                        a = alpha + a * (1 - alpha)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = sub * sub
            a = acc[3] / n
            if a <= 0:
                row += bytes(4)
            else:
                row += bytes([min(255, round(acc[i] / n / a)) for i in range(3)] + [round(255 * a)])
        rows.append(bytes(row))
    return rows


def png_bytes(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib_bytes(size, rows):
    """BITMAPINFOHEADER (double height), BGRA rows bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for r in reversed(rows):
        for i in range(0, len(r), 4):
            pixels += bytes([r[i + 2], r[i + 1], r[i], r[i + 3]])
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for r in reversed(rows):
        line = bytearray(stride)
        for x in range(size):
            if r[4 * x + 3] == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def ico_bytes(images):
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    data = b""
    for size, blob in images:
        edge = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return head + entries + data


def main():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_bytes(size, rows) if size >= 256 else dib_bytes(size, rows)))
        if len(sys.argv) > 1:
            with open(os.path.join(sys.argv[1], "icon-%d.png" % size), "wb") as f:
                f.write(png_bytes(size, rows))
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "KolaPeek2.ico")
    with open(out, "wb") as f:
        f.write(ico_bytes(images))


if __name__ == "__main__":
    main()
