#!/usr/bin/env python3
"""Draws the Pindoble icon: a yellow note pad with blue ruled lines, a red
margin line and a red binding with grey rings.

One description of the picture gives both files, so they never drift apart:
  hicolor/32x32/apps/pindoble.png   32 x 32, 16-colour palette PNG
  hicolor/scalable/apps/pindoble.svg the same shapes as vectors

Run from anywhere: python3 data/icons/make_icon.py
Only the standard library is used (zlib writes the PNG).
"""
import os
import struct
import zlib

SIZE = 32

# The palette: at most 16 entries, so the PNG is 4 bits per pixel.
# name: (r, g, b, alpha)
PALETTE = {
    "clear":     (0, 0, 0, 0),
    "shadow":    (0, 0, 0, 80),
    "outline":   (58, 44, 20, 255),
    "paper":     (255, 230, 110, 255),
    "paperhi":   (255, 244, 176, 255),
    "papershade": (236, 198, 70, 255),
    "rule":      (60, 100, 205, 255),
    "margin":    (228, 96, 86, 255),
    "binding":   (200, 36, 36, 255),
    "bindinghi": (242, 112, 100, 255),
    "bindinglo": (128, 18, 18, 255),
    "ring":      (196, 200, 210, 255),
    "ringlo":    (100, 104, 116, 255),
}

# Shapes in pixel units, painted in order; a later shape covers an earlier one.
# ("rect", colour, x, y, w, h)  covers pixels x .. x+w-1, y .. y+h-1
SHAPES = [
    ("rect", "shadow", 7, 8, 21, 23),        # drop shadow, 2 px down and right
    ("rect", "outline", 5, 6, 21, 23),       # the pad
    ("rect", "paper", 6, 7, 19, 21),
    ("rect", "paperhi", 6, 7, 1, 21),        # light left edge
    ("rect", "papershade", 6, 27, 19, 1),    # darker bottom edge
    ("rect", "papershade", 24, 7, 1, 21),    # darker right edge
    ("rect", "margin", 9, 10, 1, 17),        # red margin line
]
for y in (12, 15, 18, 21, 24):               # blue ruled lines
    SHAPES.append(("rect", "rule", 8, y, 15, 1))
SHAPES += [
    ("rect", "bindinglo", 4, 3, 23, 6),      # red binding across the top
    ("rect", "binding", 5, 4, 21, 4),
    ("rect", "bindinghi", 5, 4, 21, 1),
]
for x in (8, 12, 16, 20):                    # grey rings through the binding
    SHAPES += [
        ("rect", "ringlo", x, 1, 3, 5),
        ("rect", "ring", x + 1, 1, 1, 4),
    ]


def pixels():
    names = list(PALETTE)
    grid = [[0] * SIZE for _ in range(SIZE)]
    for _, colour, x, y, w, h in SHAPES:
        index = names.index(colour)
        for row in range(y, y + h):
            for col in range(x, x + w):
                grid[row][col] = index
    return names, grid


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path):
    names, grid = pixels()
    assert len(names) <= 16
    raw = bytearray()
    for row in grid:
        raw.append(0)  # filter type None
        for i in range(0, SIZE, 2):
            raw.append(row[i] << 4 | row[i + 1])
    colours = [PALETTE[n] for n in names]
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 4, 3, 0, 0, 0))
    png += chunk(b"PLTE", b"".join(bytes(c[:3]) for c in colours))
    png += chunk(b"tRNS", bytes(c[3] for c in colours))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_svg(path):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '  <title>Pindoble</title>',
    ]
    for _, colour, x, y, w, h in SHAPES:
        r, g, b, a = PALETTE[colour]
        opacity = "" if a == 255 else ' fill-opacity="%.3f"' % (a / 255)
        lines.append('  <rect x="%d" y="%d" width="%d" height="%d" fill="#%02x%02x%02x"%s/>'
                     % (x, y, w, h, r, g, b, opacity))
    lines.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    png_dir = os.path.join(here, "hicolor", "32x32", "apps")
    svg_dir = os.path.join(here, "hicolor", "scalable", "apps")
    os.makedirs(png_dir, exist_ok=True)
    os.makedirs(svg_dir, exist_ok=True)
    write_png(os.path.join(png_dir, "pindoble.png"))
    write_svg(os.path.join(svg_dir, "pindoble.svg"))


if __name__ == "__main__":
    main()
