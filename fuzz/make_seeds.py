#!/usr/bin/env python3
"""Writes the seeds of one fuzz target into a folder: usage make_seeds.py KIND DIR.

png:   small PNGs of every colour type and bit depth, plain and interlaced, with and
       without transparency and gamma chunks.
text:  texts of several kilobytes in the seven character sets, after the four bytes by
       which FuzzText picks the set, the widths and its options.
ani:   animated cursors with header, rates, sequence and icon and cursor frames.
chunks: messages of FuzzPeerChunks and round trips around the 1 MiB message limit.
jpeg:  for each CMYK JPEG already in the folder, a copy without its Adobe marker, whose
       inks count as not inverted; flat progressive JPEGs of a few megapixels in a few
       kilobytes, whose coefficients the decoder holds whole.
"""
import os
import struct
import sys
import zlib


def save(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- PNG ---------------------------------------------------------------------------

def png_chunk(name, data):
    return struct.pack(">I", len(data)) + name + data + struct.pack(">I", zlib.crc32(name + data))


def pack_row(samples, depth):
    """Samples of one row (ints below 2**depth) as the row's bytes."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def make_png(width, height, color_type, depth, interlace=False, extra=b"", filt=0):
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    top = (1 << depth) - 1

    def pixel(x, y):
        base = (x * 37 + y * 91 + x * y * 13) & 0xFFFF
        return [((base >> c) * (c + 3) + c * 17) % (top + 1) for c in range(channels)]

    def rows(xs, ys):
        data = b""
        for y in ys:
            samples = []
            for x in xs:
                samples += pixel(x, y)
            # Filter types cycle; 0 leaves the row as it is, the others only change bytes
            # and are checked by the decoder against nothing, so any bytes decode.
            data += bytes([filt]) + pack_row(samples, depth)
        return data

    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            xs, ys = range(x0, width, dx), range(y0, height, dy)
            if len(xs) and len(ys):
                raw += rows(xs, ys)
    else:
        raw = rows(range(width), range(height))
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlace else 0)
    plte = b""
    if color_type == 3:
        plte = png_chunk(b"PLTE", bytes((i * 47 + c * 85) & 0xFF for i in range(top + 1) for c in range(3)))
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + plte + extra +
            png_chunk(b"IDAT", zlib.compress(raw, 9)) + png_chunk(b"IEND", b""))


def png_seeds(folder):
    depths = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}
    for color_type, ds in depths.items():
        for depth in ds:
            for interlace in (False, True):
                name = "ct%d-d%d%s.png" % (color_type, depth, "-i" if interlace else "")
                save(folder, name, make_png(7, 5, color_type, depth, interlace))
    gamma = lambda g: png_chunk(b"gAMA", struct.pack(">I", g))
    save(folder, "gray-trns.png", make_png(6, 4, 0, 8, extra=png_chunk(b"tRNS", b"\x00\x25")))
    save(folder, "gray16-trns.png", make_png(6, 4, 0, 16, extra=png_chunk(b"tRNS", b"\x01\x25")))
    save(folder, "rgb-trns.png", make_png(6, 4, 2, 8, extra=png_chunk(b"tRNS", b"\x00\x25\x00\x7d\x00\x10")))
    save(folder, "rgb-trns-i.png", make_png(6, 4, 2, 8, True, extra=png_chunk(b"tRNS", b"\x00\x25\x00\x7d\x00\x10")))
    save(folder, "pal-trns.png", make_png(6, 4, 3, 4, extra=png_chunk(b"tRNS", b"\x00\x80\xff\x10")))
    save(folder, "rgb-gamma-screen.png", make_png(6, 4, 2, 8, extra=gamma(45455)))
    save(folder, "rgb-gamma-other.png", make_png(6, 4, 2, 8, extra=gamma(100000)))
    save(folder, "rgba-gamma-screen.png", make_png(6, 4, 6, 8, extra=gamma(45455)))
    save(folder, "rgb-filters.png", make_png(9, 6, 2, 8, filt=4))
    save(folder, "pal-filters.png", make_png(9, 6, 3, 8, filt=2))
    save(folder, "chunks.png", make_png(5, 3, 2, 8, extra=png_chunk(b"tEXt", b"Comment\x00kp") +
                                        png_chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1)) +
                                        png_chunk(b"sRGB", b"\x00") + png_chunk(b"bKGD", b"\x00\x10\x00\x20\x00\x30")))
    save(folder, "unknown.png", make_png(5, 3, 0, 8, extra=png_chunk(b"prVt", b"abc")))
    save(folder, "critical.png", make_png(5, 3, 0, 8, extra=png_chunk(b"CrIt", b"abc")))


# --- text --------------------------------------------------------------------------

TEXT = (
    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。「何でも薄暗い"
    "じめじめした所でニャーニャー泣いていた事だけは記憶している。」\r\n"
    "ｶﾀｶﾅﾊﾝｶｸ、ＡＢＣ全角、ascii words that wrap across the line, and a tab\there.\r\n"
    "> quoted line with https://example.com/path?q=1 and mail me@example.org\n"
    ">> 二重の引用。。。、、、）」』】\r"
    "句読点のぶら下がり、、、。。。（始め括弧「『【\r\n\n\r\n"
    "𠮷野家の𩸽（サロゲート）と絵文字😀😀😀が並ぶ行。\t\t\tタブ\r\n"
    + "長い行" * 30 + "\r\n"
    + "abcdefghij" * 6 + "\n"
)

# Python's name of each character set, in FuzzText's order.
CHARSETS = ["ascii", "cp932", "euc_jp", "iso2022_jp", "utf-8", "utf-16-le", "utf-16-be"]


def text_seeds(folder):
    for index, name in enumerate(CHARSETS):
        body = TEXT.encode(name, errors="replace")
        # Width byte, block size and options: plain runs, breaking characters taken from
        # the text, and now and then the view model (options with both top bits).
        for variant, (width, block, options) in enumerate([(40, 5, 0x00), (7, 64, 0x05), (200, 3, 0x1F),
                                                           (80, 13, 0xC3)]):
            # The view model reads in large blocks, dear in a sanitized run: two sets will do.
            if options & 0xC0 and name not in ("cp932", "utf-8"):
                continue
            head = bytes([index, width, block, options])
            save(folder, "%s-%d.txt" % (name, variant), head + body)
    save(folder, "utf8-bom.txt", bytes([4, 30, 7, 0]) + b"\xef\xbb\xbf" + TEXT.encode("utf-8"))
    save(folder, "utf16-bom.txt", bytes([5, 30, 7, 0]) + b"\xff\xfe" + TEXT.encode("utf-16-le"))
    save(folder, "nul.txt", bytes([1, 20, 9, 0]) + "前半\x00後半".encode("cp932"))


# --- animated cursors ---------------------------------------------------------------

def icon_file(kind, size=2):
    """A 32-bit icon (kind 1) or cursor (kind 2) of size x size pixels."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytes((i * 29) & 0xFF for i in range(size * size * 4))
    mask = b"\x00" * (4 * size)
    image = header + pixels + mask
    hotspot = (1, 1) if kind == 2 else (1, 32)
    return struct.pack("<HHH", 0, kind, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, hotspot[0], hotspot[1],
                                                        len(image), 22) + image


def riff_chunk(name, data):
    return name + struct.pack("<I", len(data)) + data


def ani_file(frames, rates=None, seq=None, rate=10, flags=1, order="hrsf"):
    anih = struct.pack("<9I", 36, len(frames), len(seq or frames), 0, 0, 0, 0, rate, flags)
    parts = {
        "h": riff_chunk(b"anih", anih),
        "r": riff_chunk(b"rate", b"".join(struct.pack("<I", r) for r in rates)) if rates else b"",
        "s": riff_chunk(b"seq ", b"".join(struct.pack("<I", s) for s in seq)) if seq else b"",
        "f": riff_chunk(b"LIST", b"fram" + b"".join(riff_chunk(b"icon", f) for f in frames)),
    }
    body = b"ACON" + riff_chunk(b"INFO", b"INAMkp\x00\x00") + b"".join(parts[c] for c in order)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def ani_seeds(folder):
    save(folder, "two.ani", ani_file([icon_file(1), icon_file(2)]))
    save(folder, "rates.ani", ani_file([icon_file(2), icon_file(1), icon_file(2)], rates=[1, 0, 0xFFFFFFFF],
                                       seq=[2, 1, 0, 1], rate=0))
    save(folder, "after.ani", ani_file([icon_file(1, 3)], rates=[7], order="hfrs"))
    save(folder, "noheader.ani", ani_file([icon_file(1)], order="f"))


# --- peer chunks ---------------------------------------------------------------------

def chunk_seeds(folder):
    # Round trips (first byte with the top bit): small, just below and above the limit,
    # straddling it, then with a dropped or repeated message.
    for mode in (0x80, 0x81, 0x82, 0x83, 0x8A, 0x9E, 0x86):
        save(folder, "trip-%02x.bin" % mode, bytes([mode, 0x34, 0x12, 0x00, 0x40, 0x00, 3]) + b"payload bytes")
    # Chunk messages fed to the assembler: a payload of 20 bytes in three chunks.
    payload = bytes(range(20))
    messages = b""
    for offset, count in ((0, 7), (7, 7), (14, 6)):
        body = struct.pack("<II", len(payload), offset) + payload[offset:offset + count]
        messages += bytes([0x06]) + struct.pack("<H", len(body)) + body
    save(folder, "chunks.bin", b"\x00" + messages)
    save(folder, "whole.bin", b"\x00" + bytes([0x02]) + struct.pack("<H", 5) + b"whole" + bytes([0x01]) +
         struct.pack("<H", len(messages)) + messages)
    # A declared 64 MiB coming in 1-byte, then 8-byte chunks: what each chunk costs beside
    # its bytes must not add up.
    messages, offset = b"", 0
    for count in [1] * 300 + [8] * 100:
        body = struct.pack("<II", 64 << 20, offset) + bytes((offset + i) & 0xFF for i in range(count))
        messages += bytes([0x06]) + struct.pack("<H", len(body)) + body
        offset += count
    save(folder, "tiny.bin", b"\x00" + messages)


# --- JPEG ------------------------------------------------------------------------------

def without_adobe(data):
    """The JPEG's segments up to the scan, less APP14; None when it has no APP14."""
    out, pos, found = bytearray(data[:2]), 2, False
    while pos + 4 <= len(data) and data[pos] == 0xFF:
        marker = data[pos + 1]
        if marker == 0xDA:
            break
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if marker == 0xEE:
            found = True
        else:
            out += data[pos:pos + 2 + length]
        pos += 2 + length
    return bytes(out) + data[pos:] if found else None


def jpeg_segment(marker, body):
    return bytes([0xFF, marker]) + struct.pack(">H", len(body) + 2) + body


class BitWriter:
    """Entropy-coded bytes: bits from the top, 0xFF stuffed, the last byte padded with 1s."""

    def __init__(self):
        self.out, self.acc, self.count = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.count = 0, 0

    def bytes(self):
        if self.count:
            self.put((1 << (8 - self.count)) - 1, 8 - self.count)
        return bytes(self.out)


def flat_progressive_jpeg(width, height, sampling):
    """A progressive JPEG of one flat colour: a DC scan of all components, then one AC
    scan each made of end-of-band runs. sampling: (h, v) of each component."""
    ceil = lambda a, b: -(-a // b)
    hmax, vmax = max(h for h, _ in sampling), max(v for _, v in sampling)
    out = b"\xFF\xD8" + jpeg_segment(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, height, width, len(sampling))
    for i, (h, v) in enumerate(sampling):
        sof += bytes([i + 1, h << 4 | v, 0])
    out += jpeg_segment(0xC2, sof)
    # DC: the one difference 0 as the code 0. AC: EOBr (r = 0..14) as 4-bit codes r.
    out += jpeg_segment(0xC4, b"\x00" + bytes([1] + [0] * 15) + b"\x00")
    out += jpeg_segment(0xC4, b"\x10" + bytes([0, 0, 0, 15] + [0] * 12) + bytes(r << 4 for r in range(15)))
    sos = bytes([len(sampling)]) + b"".join(bytes([i + 1, 0]) for i in range(len(sampling))) + b"\x00\x00\x00"
    if len(sampling) == 1:
        blocks = ceil(width, 8) * ceil(height, 8)
    else:
        blocks = ceil(width, 8 * hmax) * ceil(height, 8 * vmax) * sum(h * v for h, v in sampling)
    bits = BitWriter()
    bits.put(0, blocks)
    out += jpeg_segment(0xDA, sos) + bits.bytes()
    for i, (h, v) in enumerate(sampling):
        remaining = ceil(ceil(width * h, hmax), 8) * ceil(ceil(height * v, vmax), 8)
        bits = BitWriter()
        while remaining:
            run = min(remaining, 32767)
            r = run.bit_length() - 1
            bits.put(r, 4)
            bits.put(run - (1 << r), r)
            remaining -= run
        out += jpeg_segment(0xDA, bytes([1, i + 1, 0, 1, 63, 0])) + bits.bytes()
    return out + b"\xFF\xD9"


def jpeg_seeds(folder):
    # Each under FuzzJpeg's 16 KiB input limit: the 1500 x 1500 4:4:4 one at its bound of
    # 2^22 pixels; a CMYK one whose coefficients and the stream's block once overran the
    # memory given to the decoder, so that only the stream failed; other samplings; one
    # just over the bound. Few and small, as each takes a full decoding on every path.
    for name, width, height, sampling in [("flat444-1500", 1500, 1500, [(1, 1)] * 3),
                                          ("flatcmyk-1000", 1000, 960, [(1, 1)] * 4),
                                          ("flat420-800", 800, 600, [(2, 2), (1, 1), (1, 1)]),
                                          ("flat-luma1x4", 512, 768, [(1, 4), (1, 1), (1, 1)]),
                                          ("flatgrey-over", 2049, 2048, [(1, 1)])]:
        save(folder, name + "-progressive.jpg", flat_progressive_jpeg(width, height, sampling))
    for name in sorted(os.listdir(folder)):
        if "cmyk" in name and name.endswith(".jpg"):
            with open(os.path.join(folder, name), "rb") as f:
                plain = without_adobe(f.read())
            if plain:
                save(folder, name[:-4] + "-noadobe.jpg", plain)


if __name__ == "__main__":
    kinds = {"png": png_seeds, "text": text_seeds, "ani": ani_seeds, "chunks": chunk_seeds, "jpeg": jpeg_seeds}
    if len(sys.argv) != 3 or sys.argv[1] not in kinds:
        sys.exit(__doc__)
    os.makedirs(sys.argv[2], exist_ok=True)
    kinds[sys.argv[1]](sys.argv[2])
