#!/usr/bin/env python3
"""Writes the command deck's cameo atlas under the resource root's UiCameos/ folder:

- cameos.png: a 512 x 512 RGBA atlas of 64-pixel cells. Row 0 and the first five cells of row 1
  hold the neutral portraits of the thirteen entity types in catalogue order (skimmer, bulwark,
  lancer, core, foundry, extractor, wright, howler, battery, dynamo, muster, deckhands,
  harpooners); rows 2-3 the same portraits with a teal side band, rows 4-5 with a rust one.
  Each portrait is a pale silhouette drawn by hand below on the dark plate colour, with a thin
  inner frame; the side band is the part the cameo shader tints with the side's colour.
- cameos.json: the index (version 1, the atlas size, and per entry the id = the type's display
  name in lower case, the team "" / "teal" / "rust", and the cell's x, y, w, h in pixels counted
  from the picture's top-left corner).

Deterministic: integer geometry only and a PNG written with fixed compression, so a second run
writes the same bytes.

    /usr/bin/python3 tools/make_cameo_atlas.py [resource-root]   (default: Resources/)
"""

import json
import os
import struct
import sys
import zlib

from PIL import Image, ImageDraw

CELL = 64
SIZE = 512
PER_ROW = SIZE // CELL
NAMES = ["skimmer", "bulwark", "lancer", "core", "foundry", "extractor", "wright", "howler",
         "battery", "dynamo", "muster", "deckhands", "harpooners"]
PLATE = (31, 78, 84, 255)
FRAME = (58, 110, 114, 255)
INK = (236, 228, 208, 255)
SHADE = (176, 168, 150, 255)
TEAMS = [("", None), ("teal", (46, 196, 182, 255)), ("rust", (200, 85, 61, 255))]


def hull(d, ox, oy, pts, fill):
    d.polygon([(ox + x, oy + y) for x, y in pts], fill=fill)


def rect(d, ox, oy, x0, y0, x1, y1, fill):
    d.rectangle([ox + x0, oy + y0, ox + x1, oy + y1], fill=fill)


def disc(d, ox, oy, cx, cy, r, fill):
    d.ellipse([ox + cx - r, oy + cy - r, ox + cx + r, oy + cy + r], fill=fill)


# Each drawing works in the 64-pixel cell, y down, inside a 6-pixel margin.
def skimmer(d, x, y):
    hull(d, x, y, [(10, 40), (20, 30), (46, 30), (56, 38), (52, 44), (14, 44)], INK)
    rect(d, x, y, 26, 22, 38, 30, SHADE)
    rect(d, x, y, 38, 24, 52, 26, INK)


def bulwark(d, x, y):
    rect(d, x, y, 10, 34, 54, 46, INK)
    rect(d, x, y, 18, 24, 44, 34, SHADE)
    rect(d, x, y, 44, 27, 58, 31, INK)
    for i in range(5):
        disc(d, x, y, 14 + 9 * i, 46, 3, SHADE)


def lancer(d, x, y):
    rect(d, x, y, 12, 36, 52, 46, INK)
    hull(d, x, y, [(22, 36), (30, 18), (34, 18), (42, 36)], SHADE)
    rect(d, x, y, 30, 10, 34, 20, INK)


def core(d, x, y):
    hull(d, x, y, [(32, 10), (54, 24), (54, 44), (32, 56), (10, 44), (10, 24)], INK)
    disc(d, x, y, 32, 33, 9, PLATE)
    disc(d, x, y, 32, 33, 5, SHADE)


def foundry(d, x, y):
    rect(d, x, y, 8, 28, 56, 50, INK)
    hull(d, x, y, [(8, 28), (20, 18), (32, 28)], SHADE)
    hull(d, x, y, [(32, 28), (44, 18), (56, 28)], SHADE)
    rect(d, x, y, 24, 38, 40, 50, PLATE)


def extractor(d, x, y):
    rect(d, x, y, 14, 40, 50, 50, INK)
    hull(d, x, y, [(24, 40), (30, 12), (34, 12), (40, 40)], SHADE)
    rect(d, x, y, 18, 20, 46, 24, INK)


def wright(d, x, y):
    rect(d, x, y, 14, 34, 44, 46, INK)
    hull(d, x, y, [(30, 34), (46, 14), (50, 18), (36, 34)], SHADE)
    rect(d, x, y, 44, 12, 54, 16, INK)


def howler(d, x, y):
    rect(d, x, y, 12, 36, 50, 46, INK)
    hull(d, x, y, [(20, 36), (42, 16), (48, 22), (30, 36)], SHADE)
    disc(d, x, y, 45, 19, 4, INK)


def battery(d, x, y):
    rect(d, x, y, 12, 38, 52, 50, INK)
    disc(d, x, y, 32, 34, 10, SHADE)
    rect(d, x, y, 32, 28, 58, 32, INK)


def dynamo(d, x, y):
    rect(d, x, y, 12, 22, 52, 50, INK)
    hull(d, x, y, [(34, 24), (24, 38), (32, 38), (28, 48), (40, 32), (32, 32)], PLATE)


def muster(d, x, y):
    rect(d, x, y, 10, 30, 54, 50, INK)
    rect(d, x, y, 30, 10, 32, 30, SHADE)
    hull(d, x, y, [(32, 10), (46, 14), (32, 18)], SHADE)


def figures(d, x, y, count, pole):
    for i in range(count):
        cx = 18 + 14 * i
        disc(d, x, y, cx, 24, 4, INK)
        rect(d, x, y, cx - 4, 29, cx + 4, 48, INK)
        if pole:
            rect(d, x, y, cx + 5, 12, cx + 6, 48, SHADE)


def deckhands(d, x, y):
    figures(d, x, y, 3, False)


def harpooners(d, x, y):
    figures(d, x, y, 3, True)


DRAW = [skimmer, bulwark, lancer, core, foundry, extractor, wright, howler, battery, dynamo, muster,
        deckhands, harpooners]


def cell_origin(index):
    return (index % PER_ROW) * CELL, (index // PER_ROW) * CELL


def png_bytes(image):
    width, height = image.size
    raw = image.tobytes()
    rows = b"".join(b"\x00" + raw[r * width * 4:(r + 1) * width * 4] for r in range(height))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
    out = os.path.join(root, "UiCameos")
    os.makedirs(out, exist_ok=True)
    image = Image.new("RGBA", (SIZE, SIZE), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    entries = []
    for t, (team, colour) in enumerate(TEAMS):
        for n, name in enumerate(NAMES):
            x, y = cell_origin(t * 2 * PER_ROW + n)
            rect(d, x, y, 0, 0, CELL - 1, CELL - 1, PLATE)
            d.rectangle([x + 2, y + 2, x + CELL - 3, y + CELL - 3], outline=FRAME, width=1)
            if colour is not None:
                rect(d, x, y, 4, 52, CELL - 5, 58, colour)
            DRAW[n](d, x, y)
            entries.append({"id": name, "team": team, "x": x, "y": y, "w": CELL, "h": CELL})
    with open(os.path.join(out, "cameos.png"), "wb") as f:
        f.write(png_bytes(image))
    index = {"version": 1, "width": SIZE, "height": SIZE, "cameos": entries}
    with open(os.path.join(out, "cameos.json"), "w", encoding="ascii", newline="\n") as f:
        json.dump(index, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
