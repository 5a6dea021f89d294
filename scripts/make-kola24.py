#!/usr/bin/env python3
"""Draws the button sheet resources/Image/Kola24.png: four 24 x 24 tiles side by side
(close cross, go arrow for the jump and find buttons, previous file, next file), dark
grey shapes on transparency, anti-aliased by 4 x 4 supersampling. Standard library only."""
import math
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import in_polygon, seg_dist  # noqa: E402

TILE = 24
SUB = 4
COLOR = (0x40, 0x40, 0x48)


def close_cross(x, y):
    return seg_dist(x, y, 7, 7, 17, 17) <= 1.6 or seg_dist(x, y, 17, 7, 7, 17) <= 1.6


def go_arrow(x, y):
    shaft = 5 <= x <= 13 and 10.5 <= y <= 13.5
    head = in_polygon(x, y, [(12, 6), (19, 12), (12, 18)])
    return shaft or head


def previous_file(x, y):
    return in_polygon(x, y, [(16, 6), (8, 12), (16, 18)]) or (6 <= x <= 8 and 6 <= y <= 18)


def next_file(x, y):
    return in_polygon(x, y, [(8, 6), (16, 12), (8, 18)]) or (16 <= x <= 18 and 6 <= y <= 18)


SHAPES = [close_cross, go_arrow, previous_file, next_file]


def render():
    width = TILE * len(SHAPES)
    rows = []
    for y in range(TILE):
        row = bytearray([0])  # filter type none
        for x in range(width):
            shape = SHAPES[x // TILE]
            lx = x % TILE
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    if shape(lx + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB):
                        hits += 1
            alpha = round(255 * hits / (SUB * SUB))
            row += bytes(COLOR) + bytes([alpha])
        rows.append(bytes(row))
    return width, b"".join(rows)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    width, raw = render()
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, TILE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "Image", "Kola24.png")
    with open(out, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
