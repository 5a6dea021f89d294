#!/usr/bin/env python3
"""Draws the image view's input resources: the grab cursor (a closed hand, 32 x 32
monochrome .cur, hot spot in the palm) and the three auto-scroll signs (32 x 32 PNG with
alpha: arrows left-right, up-down, or all four around a dot; black with a white halo and
anti-aliased edges). Run from the project root; writes resources/imageview/."""
import math
import struct
import zlib
from pathlib import Path

OUT = Path("resources/imageview")

# ---------------------------------------------------------------------------
# Grab cursor: drawn at 16 x 16 and doubled. X black outline, o white, . transparent.
HAND = [
    "................",
    "................",
    "................",
    "................",
    "....XX.XX.XX....",
    "...XooXooXooXX..",
    "...XooooooooXoX.",
    "..XXooooooooooX.",
    ".XooXoooooooooX.",
    ".XoooooooooooX..",
    "..XooooooooooX..",
    "...XoooooooooX..",
    "....XoooooooX...",
    ".....XooooooX...",
    ".....XooooooX...",
    "................",
]
HOT_SPOT = (16, 18)


def cursor_bytes():
    size = 32
    rows = [[HAND[y // 2][x // 2] for x in range(size)] for y in range(size)]

    def bits(pixel_on):
        # 1 bit per pixel, rows of 4 bytes, bottom row first.
        data = bytearray()
        for y in reversed(range(size)):
            for byte in range(size // 8):
                value = 0
                for bit in range(8):
                    if pixel_on(rows[y][byte * 8 + bit]):
                        value |= 0x80 >> bit
                data.append(value)
        return bytes(data)

    xor = bits(lambda c: c == "o")   # white where drawn white
    mask = bits(lambda c: c == ".")  # the screen shows through
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 0)
    palette = struct.pack("<II", 0x000000, 0xFFFFFF)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


# ---------------------------------------------------------------------------
# Signs

SIZE = 32
SUB = 4  # samples per pixel edge
HALO = 1.5
CENTRE = 16.0


def triangle(tip, base_a, base_b):
    def inside(x, y):
        def side(p, q):
            return (q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])
        d1, d2, d3 = side(tip, base_a), side(base_a, base_b), side(base_b, tip)
        has_neg = d1 < 0 or d2 < 0 or d3 < 0
        has_pos = d1 > 0 or d2 > 0 or d3 > 0
        return not (has_neg and has_pos)
    return inside


def dot(x, y):
    return (x - CENTRE) ** 2 + (y - CENTRE) ** 2 <= 3.0 ** 2


ARROWS = {
    "left": triangle((3, 16), (11, 9), (11, 23)),
    "right": triangle((29, 16), (21, 9), (21, 23)),
    "up": triangle((16, 3), (9, 11), (23, 11)),
    "down": triangle((16, 29), (9, 21), (23, 21)),
}

SIGNS = {
    "hscroll": ["left", "right"],
    "vscroll": ["up", "down"],
    "hvscroll": ["left", "right", "up", "down"],
}

HALO_OFFSETS = [(HALO * math.cos(a * math.pi / 8), HALO * math.sin(a * math.pi / 8)) for a in range(16)]


def sign_pixels(parts):
    shapes = [ARROWS[p] for p in parts] + [dot]

    def inside(x, y):
        return any(s(x, y) for s in shapes)

    def near(x, y):
        return any(inside(x + dx, y + dy) for dx, dy in HALO_OFFSETS)

    pixels = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            black = white = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                    if inside(px, py):
                        black += 1
                    elif near(px, py):
                        white += 1
            total = SUB * SUB
            alpha = (black + white) / total
            grey = round(255 * white / (black + white)) if black + white else 0
            row.append((grey, grey, grey, round(255 * alpha)))
        pixels.append(row)
    return pixels


def png_bytes(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))
    header = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
            chunk(b"IEND", b""))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "grab.cur").write_bytes(cursor_bytes())
    for name, parts in SIGNS.items():
        (OUT / f"{name}.png").write_bytes(png_bytes(sign_pixels(parts)))


if __name__ == "__main__":
    main()
