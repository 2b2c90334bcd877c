#!/usr/bin/env python3
"""Writes the layered terrain's packed content under the resource root:

- the six terrain textures the terrain view loads by name, terrain_grass.png, terrain_sand.png,
  terrain_rock.png, terrain_road.png (64 x 64 tileable detail layers, near white so that the
  shader's reference colours carry the hue), terrain_water_normal.png (a tangent-space ripple
  normal map) and terrain_foam.png (a white foam mask in the alpha channel);
- the bridge kit: Bridge/bridge.json (manifest format "duskvane-bridge/1"), four piece meshes in
  the program's binary mesh format (Bridge/bridge_end, bridge_span and their LOD1 versions, as
  .bytes files) and the albedo Bridge/bridge_albedo.png.

Kit pieces are in kit metres (0.025 per logical metre): x along the run from the piece's origin,
y up from the deck surface, z across the run from the centre line. The end piece is a short deck
slab with two kerbs, the span a deck slab with two rails and a keel beam below; the LOD1 pieces
drop the rails and the keel.

Deterministic: a fixed integer hash instead of randomness and fixed PNG compression, so that a
second run writes the same bytes.

Usage: python3 tools/make_terrain_content.py [resource-root]   (default: Resources/)
"""

import json
import math
import os
import struct
import sys
import zlib

SIZE = 64
KIT_PER_LOGICAL = 0.025


def hash32(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFFFFFFFF


def value_noise(x, y, period, seed):
    """Tileable value noise in [0, 1] over a SIZE x SIZE texture with `period` cells."""
    cell = SIZE / period
    fx, fy = x / cell, y / cell
    x0, y0 = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - x0, fy - y0
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

    def at(i, j):
        return hash32(i % period, j % period, seed) / 0xFFFFFFFF

    a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx
    b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx
    return a + (b - a) * ty


def fractal(x, y, seed):
    return (0.5 * value_noise(x, y, 4, seed) + 0.3 * value_noise(x, y, 8, seed + 1) +
            0.2 * value_noise(x, y, 16, seed + 2))


def byte(v):
    return max(0, min(255, int(round(v * 255))))


def png(width, height, rows):
    """RGBA PNG bytes; rows top first, each a list of (r, g, b, a) bytes."""
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def detail_layer(seed, low, contrast, grain):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            n = fractal(x, y, seed)
            g = hash32(x, y, seed + 7) / 0xFFFFFFFF
            v = low + contrast * n + grain * (g - 0.5)
            row.append((byte(v), byte(v * 0.99), byte(v * 0.97), 255))
        rows.append(row)
    return rows


def water_normal():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            h = lambda i, j: fractal(i % SIZE, j % SIZE, 41)
            dx = (h(x + 1, y) - h(x - 1, y)) * 2.0
            dy = (h(x, y + 1) - h(x, y - 1)) * 2.0
            length = math.sqrt(dx * dx + dy * dy + 1.0)
            nx, ny, nz = -dx / length, -dy / length, 1.0 / length
            row.append((byte(0.5 + 0.5 * nx), byte(0.5 + 0.5 * ny), byte(0.5 + 0.5 * nz), 255))
        rows.append(row)
    return rows


def foam():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            n = fractal(x, y, 53)
            a = max(0.0, min(1.0, (n - 0.45) * 3.0))
            row.append((255, 255, 255, byte(a)))
        rows.append(row)
    return rows


def bridge_albedo():
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            plank = (y // 8) % 2
            grain = value_noise(x, y, 16, 61 + plank)
            seam = 0.8 if y % 8 == 0 else 1.0
            r = (0.62 + 0.12 * grain) * seam
            g = (0.50 + 0.10 * grain) * seam
            b = (0.36 + 0.08 * grain) * seam
            row.append((byte(r), byte(g), byte(b), 255))
        rows.append(row)
    return rows


class Piece:
    """Flat-shaded boxes in kit metres, as positions, normals, uvs and indices."""

    def __init__(self):
        self.p, self.n, self.uv, self.i = [], [], [], []

    def box(self, x0, x1, y0, y1, z0, z1):
        faces = [
            ((0, 1, 0), [(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)]),
            ((0, -1, 0), [(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)]),
            ((1, 0, 0), [(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)]),
            ((-1, 0, 0), [(x0, y0, z0), (x0, y0, z1), (x0, y1, z1), (x0, y1, z0)]),
            ((0, 0, 1), [(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)]),
            ((0, 0, -1), [(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)]),
        ]
        for normal, quad in faces:
            base = len(self.p)
            for k, v in enumerate(quad):
                self.p.append(v)
                self.n.append(normal)
                self.uv.append(((k in (1, 2)) * 1.0, (k in (2, 3)) * 1.0))
            self.i += [base, base + 1, base + 2, base, base + 2, base + 3]

    def dvms(self):
        out = bytearray(b"DVMS")
        out += struct.pack("<iii", 1, len(self.p), len(self.i))
        for v in self.p:
            out += struct.pack("<fff", *v)
        for v in self.n:
            out += struct.pack("<fff", *v)
        for v in self.uv:
            out += struct.pack("<ff", *v)
        out += struct.pack("<%di" % len(self.i), *self.i)
        return bytes(out)

    def triangles(self):
        return len(self.i) // 3


def kit(length_logical, rails, keel):
    k = KIT_PER_LOGICAL
    length = length_logical * k
    half = 1.0 * k
    deck = 0.08 * k
    p = Piece()
    p.box(0.0, length, -deck, 0.0, -half, half)
    if rails:
        rail = 0.05 * k
        height = 0.12 * k
        p.box(0.0, length, 0.0, height, half - rail, half)
        p.box(0.0, length, 0.0, height, -half, -half + rail)
    if keel:
        p.box(0.0, length, -deck - 0.1 * k, -deck, -0.3 * k, 0.3 * k)
    return p


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "Resources"
    textures = {
        "terrain_grass": detail_layer(11, 0.86, 0.12, 0.04),
        "terrain_sand": detail_layer(13, 0.90, 0.08, 0.03),
        "terrain_rock": detail_layer(17, 0.84, 0.14, 0.05),
        "terrain_road": detail_layer(19, 0.88, 0.10, 0.02),
        "terrain_water_normal": water_normal(),
        "terrain_foam": foam(),
    }
    for name, rows in textures.items():
        with open(os.path.join(root, name + ".png"), "wb") as f:
            f.write(png(SIZE, SIZE, rows))

    folder = os.path.join(root, "Bridge")
    os.makedirs(folder, exist_ok=True)
    pieces = {
        "bridge_end": kit(0.5, True, False),
        "bridge_span": kit(1.0, True, True),
        "bridge_end_lod1": kit(0.5, False, False),
        "bridge_span_lod1": kit(1.0, False, False),
    }
    for name, piece in pieces.items():
        with open(os.path.join(folder, name + ".bytes"), "wb") as f:
            f.write(piece.dvms())
    with open(os.path.join(folder, "bridge_albedo.png"), "wb") as f:
        f.write(png(SIZE, SIZE, bridge_albedo()))

    end, span = pieces["bridge_end"], pieces["bridge_span"]
    end1, span1 = pieces["bridge_end_lod1"], pieces["bridge_span_lod1"]
    manifest = {
        "format": "duskvane-bridge/1",
        "metresPerLogicalMetre": KIT_PER_LOGICAL,
        "deck": {"walkableHalfWidthM": 1.0},
        "pieces": [
            {"name": "end", "lengthM": 0.5, "mesh": "Bridge/bridge_end", "tris": end.triangles(),
             "budget": 4 * end.triangles(), "lod1Mesh": "Bridge/bridge_end_lod1", "lod1Tris": end1.triangles(),
             "lod1Budget": 4 * end1.triangles()},
            {"name": "span", "lengthM": 1.0, "mesh": "Bridge/bridge_span", "tris": span.triangles(),
             "budget": 4 * span.triangles(), "lod1Mesh": "Bridge/bridge_span_lod1",
             "lod1Tris": span1.triangles(), "lod1Budget": 4 * span1.triangles()},
        ],
        "assembly": {"stretch": [0.75, 1.5]},
        "budget": {"run4mTris": 1200, "run6mTris": 1800, "run6mLod1Tris": 600, "harbourDeltaTris": 12000},
        "textures": {"albedo": "Bridge/bridge_albedo"},
    }
    with open(os.path.join(folder, "bridge.json"), "w", newline="\n") as f:
        json.dump(manifest, f, indent=4)
        f.write("\n")


if __name__ == "__main__":
    main()
