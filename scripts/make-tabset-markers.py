#!/usr/bin/env python3
"""Draws the tab strip's four drop-position markers: 10 x 10 PNG arrows in dark brown
with anti-aliased edges in the alpha channel. Run from the project root; writes
resources/tabset/*.png."""
import struct
import zlib
from pathlib import Path

SIZE = 10
BROWN = (0x5A, 0x34, 0x14)
SUB = 8  # samples per pixel edge


def inside_up(x, y):
    # A triangle pointing up: tip at the top centre, base along the bottom.
    tip_y, base_y = 0.5, 9.5
    if y < tip_y or y > base_y:
        return False
    half = (y - tip_y) / (base_y - tip_y) * 4.5
    return abs(x - 5.0) <= half


def coverage(x, y, inside):
    hits = 0
    for sy in range(SUB):
        for sx in range(SUB):
            if inside(x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB):
                hits += 1
    return round(255 * hits / (SUB * SUB))


def turned(direction):
    # Maps a point of the wanted arrow back onto the upward one.
    return {
        "up": lambda x, y: inside_up(x, y),
        "down": lambda x, y: inside_up(x, SIZE - y),
        "left": lambda x, y: inside_up(y, x),
        "right": lambda x, y: inside_up(y, SIZE - x),
    }[direction]


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(direction):
    inside = turned(direction)
    rows = b""
    for y in range(SIZE):
        rows += b"\0" + b"".join(bytes(BROWN) + bytes([coverage(x, y, inside)]) for x in range(SIZE))
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    out = Path("resources/tabset")
    out.mkdir(parents=True, exist_ok=True)
    for direction in ("up", "down", "left", "right"):
        name = {"up": "top", "down": "bottom", "left": "left", "right": "right"}[direction]
        (out / f"{name}marker.png").write_bytes(png(direction))


if __name__ == "__main__":
    main()
