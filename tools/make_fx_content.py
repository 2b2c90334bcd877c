#!/usr/bin/env python3
"""Writes the textured effects' packed content under the resource root's Fx/ folder:

- fx_atlas.png: a 512 x 512 RGBA atlas of 64-pixel cells, drawn here: the 16-frame fireball
  (rows 0-1), the 8-frame smoke puff (row 2), dust puff (row 3), smoke column (row 4, looping)
  and flames (row 5, looping), then one cell each of crater, three muzzle flashes, shockwave,
  flare, target ring and repair pulse (row 6), and the solid patch (row 7). Sprites are near white
  or grey where the effect tints them; additive cells are black where they add nothing, the
  multiply crater white where it leaves the ground alone;
- fx.json: the manifest (format "duskvane-fx/1") naming every cell of the fourteen sequences, with
  each sequence's blend, frame count, rate, duration and looping and the solid patch's "solidUv";
- the fifteen effect meshes in the program's binary mesh format (Dvms: "DVMS", version 1, vertex
  and index counts, planar positions, normals and texture pairs, 32-bit indices), as .bytes files:
  fx_debris_0 .. fx_debris_7 (faceted chunks whose farthest vertex lies exactly at the chunk's
  radius), fx_rubble_0 (large) and fx_rubble_1 (small) heaps, fx_missile and fx_shell (nose along
  +x), fx_parachute, fx_rally_flag and the unit-radius fx_fireball_ico.

Mesh units are metres of the reference model (one model millimetre is 0.001), y up. Texture u is
the zone code (0 skin, 1 dark, 2 hot, 3 cloth; the rubble's recess is zone 1) and v the ambient
occlusion shade (0 dark, 1 open); the fireball's texture pair is its own (longitude, latitude)
for the fireball shader. Normals are unit length and every triangle's front (cross(b - a, c - a))
faces the way its vertex normals do.

Texture v = 0 is the atlas picture's bottom row, as the program loads PNG files.

Deterministic: a fixed integer hash instead of randomness, plain arithmetic in a fixed order and
PNG files written with fixed compression, so that a second run writes the same bytes.

    /usr/bin/python3 tools/make_fx_content.py [resource-root]   (default: Resources/)
"""

import json
import math
import os
import struct
import sys
import zlib

from PIL import Image

sys.dont_write_bytecode = True  # leave nothing behind in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ui_meshes import Mesh as UiMesh  # noqa: E402  (vertices, fronts and the Dvms bytes)

ATLAS = 512
CELL = 64
COLUMNS = ATLAS // CELL
SKIN, DARK, HOT, CLOTH = 0.0, 1.0, 2.0, 3.0

# Debris chunk radii in model millimetres, the sizes the debris timeline assumes.
DEBRIS_RADII_MM = (2.01, 2.53, 2.38, 3.24, 1.90, 2.27, 2.72, 2.93)


def f32(x):
    """x as the single-precision value the file will hold."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def hash32(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return (h ^ (h >> 16)) & 0xFFFFFFFF


def unit(x, y, seed):
    return hash32(x, y, seed) / 0xFFFFFFFF


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def noise(x, y, seed, period_x=0, period_y=0):
    """Value noise at (x, y) in lattice units; periodic in x or y when a period is given."""
    x0, y0 = math.floor(x), math.floor(y)
    tx, ty = smooth(x - x0), smooth(y - y0)

    def at(i, j):
        if period_x:
            i %= period_x
        if period_y:
            j %= period_y
        return unit(i, j, seed)

    a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx
    b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx
    return a + (b - a) * ty


def fractal(x, y, seed, period_x=0, period_y=0):
    total, weight, scale = 0.0, 0.5, 1
    for octave in range(3):
        total += weight * noise(x * scale, y * scale, seed + octave, period_x * scale, period_y * scale)
        weight *= 0.5
        scale *= 2
    return total / 0.875


def byte(x):
    return int(min(max(x, 0.0), 1.0) * 255.0 + 0.5)


def lerp(a, b, t):
    return a + (b - a) * t


def ramp(stops, t):
    """The colour of a piecewise-linear ramp of (position, (r, g, b)) stops at t."""
    t = min(max(t, 0.0), 1.0)
    for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
        if t <= p1:
            k = 0.0 if p1 <= p0 else (t - p0) / (p1 - p0)
            return tuple(lerp(c0[i], c1[i], k) for i in range(3))
    return stops[-1][1]


# --- Atlas cells ----------------------------------------------------------------------------------
# A cell painter takes (x, y) in -1 .. 1 (y up) and returns (r, g, b, a) in 0 .. 1.

FIRE = [(0.0, (0.25, 0.05, 0.02)), (0.35, (0.85, 0.22, 0.04)), (0.65, (1.0, 0.62, 0.18)),
        (0.85, (1.0, 0.9, 0.6)), (1.0, (1.0, 1.0, 0.92))]


def fireball(frame):
    t = frame / 15.0

    def paint(x, y):
        r = math.hypot(x, y)
        radius = 0.45 + 0.45 * math.sqrt(t)
        turb = fractal(x * 3.0 + 7.0, y * 3.0 - t * 4.0, 11)
        edge = radius * (0.8 + 0.35 * turb)
        if r >= edge:
            return (0.0, 0.0, 0.0, 0.0)
        inside = 1.0 - r / edge
        heat = inside * (1.15 - t) + 0.25 * turb * (1.0 - t)
        colour = ramp(FIRE, heat)
        # The ball burns out into soot as it ages.
        soot = smooth((t - 0.55) / 0.45) * (1.0 - inside * 0.5)
        colour = tuple(lerp(c, 0.18, soot) for c in colour)
        alpha = smooth(inside * 4.0) * (1.0 - smooth((t - 0.75) / 0.25) * 0.8)
        return colour + (alpha,)

    return paint


def puff(frame, frames, seed, grey, spread):
    t = frame / (frames - 1.0)

    def paint(x, y):
        r = math.hypot(x, y)
        radius = 0.5 + spread * t
        turb = fractal(x * 2.5 + seed, y * 2.5 + t * 1.5, seed)
        edge = radius * (0.75 + 0.4 * turb)
        if r >= edge:
            return (0.0, 0.0, 0.0, 0.0)
        inside = 1.0 - r / edge
        shade = grey[0] + (grey[1] - grey[0]) * (0.5 * turb + 0.5 * inside)
        alpha = smooth(inside * 2.5) * (1.0 - 0.85 * t) * (0.6 + 0.4 * turb)
        return (shade * grey[2][0], shade * grey[2][1], shade * grey[2][2], alpha)

    return paint


def column(frame):
    """A looping billow: periodic noise scrolled up by one period over the eight frames."""
    phase = frame / 8.0

    def paint(x, y):
        width = 0.55 + 0.25 * (y + 1.0) * 0.5
        turb = fractal(x * 2.0 + 3.0, (y * 0.5 + 0.5 - phase) * 4.0, 23, 0, 4)
        edge = width * (0.7 + 0.5 * turb)
        across = abs(x) / edge
        if across >= 1.0:
            return (0.0, 0.0, 0.0, 0.0)
        shade = 0.55 + 0.4 * turb
        alpha = smooth((1.0 - across) * 2.0) * smooth((1.0 - y) * 2.0) * smooth((y + 1.0) * 3.0)
        return (shade, shade, shade, alpha * (0.55 + 0.45 * turb))

    return paint


def flames(frame):
    """Looping tongues: periodic noise scrolled up by one period over the eight frames."""
    phase = frame / 8.0

    def paint(x, y):
        h = (y + 1.0) * 0.5
        turb = fractal(x * 3.0 + 5.0, (h - phase) * 4.0, 37, 0, 4)
        width = (1.0 - h) * (0.55 + 0.35 * turb)
        across = abs(x + 0.12 * (turb - 0.5)) / max(width, 1e-6)
        if across >= 1.0 or width <= 0.0:
            return (0.0, 0.0, 0.0, 0.0)
        heat = (1.0 - across) * (1.0 - h * 0.8) + 0.2 * turb
        colour = ramp(FIRE, heat)
        alpha = smooth((1.0 - across) * 3.0) * smooth(h * 6.0 + 0.2)
        return colour + (alpha,)

    return paint


def crater(x, y):
    """Multiplied over the ground: white leaves it alone, dark scorches it."""
    r = math.hypot(x, y)
    turb = fractal(x * 3.0 + 1.0, y * 3.0 + 2.0, 41)
    scorch = smooth((0.95 - r * (0.85 + 0.3 * turb)) * 2.5)
    pit = smooth((0.35 - r) * 6.0)
    shade = 1.0 - 0.65 * scorch - 0.2 * pit
    return (shade, shade * 0.97, shade * 0.94, scorch)


def flash(spikes, seed):
    def paint(x, y):
        r = math.hypot(x, y)
        angle = math.atan2(y, x)
        ray = abs(math.cos(angle * spikes * 0.5)) ** 8
        jitter = 0.7 + 0.3 * unit(int((angle + math.pi) * spikes / (2 * math.pi)), 0, seed)
        glow = math.exp(-r * r * 9.0)
        streak = ray * max(0.0, 1.0 - r / jitter) ** 2
        level = min(1.0, glow + 0.9 * streak)
        colour = ramp([(0.0, (0.0, 0.0, 0.0)), (0.4, (1.0, 0.55, 0.15)), (1.0, (1.0, 0.97, 0.85))], level)
        return colour + (level,)

    return paint


def shockwave(x, y):
    r = math.hypot(x, y)
    level = math.exp(-((r - 0.78) / 0.09) ** 2) + 0.25 * math.exp(-((r - 0.62) / 0.18) ** 2)
    level = min(level, 1.0) * (1.0 if r < 1.0 else 0.0)
    return (level, level, level * 0.95, level)


def flare(x, y):
    r = math.hypot(x, y)
    glow = math.exp(-r * r * 6.0)
    cross = math.exp(-(y * 14.0) ** 2) * max(0.0, 1.0 - abs(x)) + math.exp(-(x * 14.0) ** 2) * max(0.0, 1.0 - abs(y))
    level = min(1.0, glow + 0.6 * cross)
    return (level, level, level, level)


def target_ring(x, y):
    r = math.hypot(x, y)
    ring = smooth(1.0 - abs(r - 0.8) / 0.07)
    tick = 0.0
    if 0.55 < r < 0.95 and (abs(x) < 0.045 or abs(y) < 0.045):
        tick = 1.0
    alpha = max(ring, tick)
    return (1.0, 1.0, 1.0, alpha)


def repair_pulse(x, y):
    r = math.hypot(x, y)
    ring = math.exp(-((r - 0.72) / 0.12) ** 2)
    plus = 1.0 if (abs(x) < 0.12 and abs(y) < 0.42) or (abs(y) < 0.12 and abs(x) < 0.42) else 0.0
    level = min(1.0, ring + 0.8 * plus * smooth((0.5 - r) * 8.0 + 1.0)) * (1.0 if r < 1.0 else 0.0)
    return (level, level, level, level)


def solid(x, y):
    return (1.0, 1.0, 1.0, 1.0)


def draw_cell(pixels, column_index, row, paint):
    """Paints one cell, leaving a one-pixel clear border so that neighbours never bleed in."""
    for py in range(1, CELL - 1):
        for px in range(1, CELL - 1):
            x = (px + 0.5) / CELL * 2.0 - 1.0
            y = 1.0 - (py + 0.5) / CELL * 2.0
            r, g, b, a = paint(x, y)
            pixels[column_index * CELL + px, row * CELL + py] = (byte(r), byte(g), byte(b), byte(a))


def cell_uv(column_index, row, inset=1.0):
    """(U0, V0, U1, V1) of a cell of the picture, v up from the picture's bottom row."""
    u0 = (column_index * CELL + inset) / ATLAS
    u1 = ((column_index + 1) * CELL - inset) / ATLAS
    v0 = 1.0 - ((row + 1) * CELL - inset) / ATLAS
    v1 = 1.0 - (row * CELL + inset) / ATLAS
    return [round(u0, 6), round(v0, 6), round(u1, 6), round(v1, 6)]


# id, blend, frames, fps, duration, loop, painter of frame k, first cell index
SEQUENCES = [
    ("fireball", "clip", 16, 13.333333, 1.2, False, fireball, 0),
    ("smoke_puff", "clip", 8, 10.666667, 0.75, False,
     lambda k: puff(k, 8, 17, (0.62, 0.95, (1.0, 1.0, 1.0)), 0.4), 16),
    ("dust", "clip", 8, 16.0, 0.5, False, lambda k: puff(k, 8, 29, (0.7, 1.0, (1.0, 0.93, 0.8)), 0.45), 24),
    ("smoke_column", "clip", 8, 8.0, 1.0, True, column, 32),
    ("flames", "clip", 8, 12.0, 0.666667, True, flames, 40),
    ("crater", "multiply", 1, 0.0, 0.0, False, lambda k: crater, 48),
    ("muzzle_flash_a", "additive", 1, 0.0, 0.0, False, lambda k: flash(4, 51), 49),
    ("muzzle_flash_b", "additive", 1, 0.0, 0.0, False, lambda k: flash(6, 52), 50),
    ("muzzle_flash_c", "additive", 1, 0.0, 0.0, False, lambda k: flash(8, 53), 51),
    ("shockwave", "additive", 1, 0.0, 0.0, False, lambda k: shockwave, 52),
    ("flare", "additive", 1, 0.0, 0.0, False, lambda k: flare, 53),
    ("target_ring", "clip", 1, 0.0, 0.0, False, lambda k: target_ring, 54),
    ("repair_pulse", "additive", 1, 0.0, 0.0, False, lambda k: repair_pulse, 55),
    ("solid", "any", 1, 0.0, 0.0, False, lambda k: solid, 56),
]


def make_atlas():
    image = Image.new("RGBA", (ATLAS, ATLAS), (0, 0, 0, 0))
    pixels = image.load()
    entries = []
    for seq_id, blend, frames, fps, duration, loop, painter, first in SEQUENCES:
        rects = []
        for k in range(frames):
            index = first + k
            col, row = index % COLUMNS, index // COLUMNS
            draw_cell(pixels, col, row, painter(k))
            rects.append({"uv": cell_uv(col, row)})
        entry = {"id": seq_id, "blend": blend, "frames": frames, "fps": fps, "durationSeconds": duration,
                 "loop": loop, "rects": rects}
        if seq_id == "solid":
            # The middle of the white cell, well away from its border for every mip level used.
            col, row = first % COLUMNS, first // COLUMNS
            entry["solidUv"] = cell_uv(col, row, inset=CELL / 4)
        entries.append(entry)
    manifest = {"format": "duskvane-fx/1", "atlas": {"sizePx": ATLAS, "sequences": entries}}
    return image, manifest


def png_bytes(image):
    """The image as PNG with fixed settings (no time stamp or text chunks)."""
    width, height = image.size
    raw = image.tobytes()
    stride = width * 4
    rows = b"".join(b"\x00" + raw[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


# --- Meshes ---------------------------------------------------------------------------------------

class Mesh(UiMesh):
    """The table UI's mesh under construction (add, tri, bytes), with hard-edged facets."""

    def facet(self, points, zone, ao, outward=None):
        """A flat convex polygon with its own vertices (hard edges), facing along its winding, or
        turned to face outward when that direction is given."""
        n = cross(sub(points[1], points[0]), sub(points[2], points[0]))
        if math.sqrt(sum(c * c for c in n)) < 1e-15:
            return
        if outward is not None and sum(n[i] * outward[i] for i in range(3)) < 0.0:
            points = list(reversed(points))
            n = tuple(-c for c in n)
        ids = [self.add(p, n, zone, ao) for p in points]
        for k in range(1, len(ids) - 1):
            self.tri(ids[0], ids[k], ids[k + 1])

    def merge(self, other):
        base = len(self.positions)
        self.positions += other.positions
        self.normals += other.normals
        self.uvs += other.uvs
        self.indices += [base + i for i in other.indices]


def cross(u, v):
    return (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def normalized(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


def icosphere(subdivisions):
    """Unit icosahedron vertices and outward-wound faces, subdivided and pushed onto the sphere."""
    t = (1.0 + math.sqrt(5.0)) / 2.0
    verts = [normalized(v) for v in [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t), (0, 1, t),
                                     (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1), (-t, 0, -1), (-t, 0, 1)]]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4), (11, 10, 2),
             (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8), (3, 8, 9), (4, 9, 5),
             (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(subdivisions):
        cache = {}

        def middle(a, b):
            key = (min(a, b), max(a, b))
            if key not in cache:
                cache[key] = len(verts)
                verts.append(normalized(tuple((verts[a][i] + verts[b][i]) * 0.5 for i in range(3))))
            return cache[key]

        refined = []
        for a, b, c in faces:
            ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
            refined += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = refined
    return verts, faces


def debris(index):
    """A faceted chunk: an icosahedron squashed and dented by the hash, scaled so that its
    farthest vertex lies at the chunk's radius. Mostly dark metal, a skin facet or two and one
    glowing facet."""
    verts, faces = icosphere(0)
    seed = 100 + index
    shaped = []
    for k, v in enumerate(verts):
        dent = 0.65 + 0.35 * unit(k, 0, seed)
        stretch = (1.0 + 0.4 * unit(0, 1, seed), 0.55 + 0.3 * unit(0, 2, seed), 0.8 + 0.3 * unit(0, 3, seed))
        shaped.append(tuple(v[i] * dent * stretch[i] for i in range(3)))
    far = max(math.sqrt(sum(c * c for c in p)) for p in shaped)
    radius = DEBRIS_RADII_MM[index] * 0.001
    shaped = [tuple(c * radius / far for c in p) for p in shaped]
    mesh = Mesh()
    hot_face = hash32(index, 7, seed) % len(faces)
    for k, (a, b, c) in enumerate(faces):
        pick = unit(k, 5, seed)
        zone = HOT if k == hot_face else (SKIN if pick < 0.25 else DARK)
        centre_y = (shaped[a][1] + shaped[b][1] + shaped[c][1]) / 3.0
        ao = 0.6 + 0.4 * min(max(centre_y / radius + 0.5, 0.0), 1.0)
        centre = tuple((shaped[a][i] + shaped[b][i] + shaped[c][i]) / 3.0 for i in range(3))
        mesh.facet([shaped[a], shaped[b], shaped[c]], zone, ao, outward=centre)
    return mesh


def box(mesh, lo, hi, zone, ao_bottom=0.55, yaw=0.0, centre=(0.0, 0.0, 0.0)):
    """An axis box turned by yaw about y around its own centre, then moved to centre."""
    cx, cz = (lo[0] + hi[0]) * 0.5, (lo[2] + hi[2]) * 0.5
    c, s = math.cos(yaw), math.sin(yaw)

    def at(x, y, z):
        dx, dz = x - cx, z - cz
        return (cx + dx * c - dz * s + centre[0], y + centre[1], cz + dx * s + dz * c + centre[2])

    x0, y0, z0 = lo
    x1, y1, z1 = hi
    corners = {(i, j, k): at((x0, x1)[i], (y0, y1)[j], (z0, z1)[k]) for i in (0, 1) for j in (0, 1) for k in (0, 1)}
    quads = [((0, 1, 0), (1, 1, 0), (1, 1, 1), (0, 1, 1)),   # top
             ((0, 0, 0), (0, 0, 1), (1, 0, 1), (1, 0, 0)),   # bottom
             ((0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)),   # -z
             ((0, 0, 1), (0, 1, 1), (1, 1, 1), (1, 0, 1)),   # +z
             ((0, 0, 0), (0, 1, 0), (0, 1, 1), (0, 0, 1)),   # -x
             ((1, 0, 0), (1, 0, 1), (1, 1, 1), (1, 1, 0))]   # +x
    middle = at(cx, (y0 + y1) * 0.5, cz)
    for k, q in enumerate(quads):
        ao = 1.0 if k == 0 else (ao_bottom if k == 1 else 0.8)
        points = [corners[p] for p in q]
        centre = tuple(sum(p[i] for p in points) / 4.0 - middle[i] for i in range(3))
        mesh.facet(points, zone, ao, outward=centre)


def rubble(blocks, extent, seed):
    """A heap of tilted-looking blocks over a footprint of the given half extent, the low ones in
    the recess zone so that the heap reads darker where it meets the ground."""
    mesh = Mesh()
    for k in range(blocks):
        angle = unit(k, 1, seed) * 2.0 * math.pi
        reach = math.sqrt(unit(k, 2, seed)) * extent * 0.75
        cx, cz = math.cos(angle) * reach, math.sin(angle) * reach
        size = extent * (0.22 + 0.2 * unit(k, 3, seed))
        height = size * (0.5 + 0.6 * unit(k, 4, seed)) * (1.0 - 0.5 * reach / extent)
        lift = 0.0 if k < blocks // 2 else height * 0.5 * unit(k, 5, seed)
        zone = DARK if k % 3 == 0 else SKIN
        box(mesh, (-size * 0.5, 0.0, -size * 0.4), (size * 0.5, height, size * 0.4), zone,
            yaw=unit(k, 6, seed) * math.pi, centre=(cx, lift, cz))
    return mesh


def lathe(mesh, profile, segments):
    """A surface of revolution about the x axis; profile is a list of (x, radius, zone, ao) runs,
    each run smooth inside and creased against the next, traced from the nose towards the tail
    and closing on the axis, so that the outward normal is the profile tangent turned by -90
    degrees in the (x, radius) plane."""
    for run in profile:
        rings = []
        for j, (x, radius, zone, ao) in enumerate(run):
            # The profile slope gives the normal's axial part.
            a = run[max(j - 1, 0)]
            b = run[min(j + 1, len(run) - 1)]
            dx, dr = b[0] - a[0], b[1] - a[1]
            ring = []
            for s in range(segments + 1):
                phi = 2.0 * math.pi * s / segments
                cy, cz = math.cos(phi), math.sin(phi)
                normal = (dr, -dx * cy, -dx * cz)
                if abs(dx) < 1e-12 and abs(dr) < 1e-12:
                    normal = (1.0, 0.0, 0.0)
                ring.append(mesh.add((x, radius * cy, radius * cz), normal, zone, ao))
            rings.append(ring)
        for j in range(len(rings) - 1):
            for s in range(segments):
                a, b = rings[j][s], rings[j][s + 1]
                c, d = rings[j + 1][s + 1], rings[j + 1][s]
                mesh.tri(a, b, c)
                mesh.tri(a, c, d)


def ogive(tip, length, radius):
    """The profile run of a rounded nose from its tip on the axis back to the body's radius."""
    return [(tip - k / 6.0 * length, radius * math.sin(k / 6.0 * math.pi / 2.0), SKIN, 1.0) for k in range(7)]


def missile():
    """Nose along +x: a 6 mm body with an ogive nose, four fins and a hot nozzle at the tail."""
    mm = 0.001
    mesh = Mesh()
    lathe(mesh, [ogive(3.0 * mm, 1.4 * mm, 0.42 * mm),
                 [(1.6 * mm, 0.42 * mm, SKIN, 1.0), (-2.6 * mm, 0.42 * mm, SKIN, 0.85)],
                 [(-2.6 * mm, 0.42 * mm, DARK, 0.7), (-3.0 * mm, 0.34 * mm, DARK, 0.6)],
                 [(-3.0 * mm, 0.34 * mm, HOT, 1.0), (-3.0 * mm, 0.0, HOT, 1.0)]], 10)
    for k in range(4):
        phi = k * math.pi / 2.0 + math.pi / 4.0
        c, s = math.cos(phi), math.sin(phi)
        root, tip = 0.4 * mm, 1.1 * mm
        pts = [(-1.4 * mm, root), (-2.9 * mm, root), (-2.9 * mm, tip), (-2.3 * mm, tip)]
        side = [(x, r * c, r * s) for x, r in pts]
        thick = 0.05 * mm
        off = (0.0, -s * thick, c * thick)
        front = [tuple(p[i] + off[i] for i in range(3)) for p in side]
        back = [tuple(p[i] - off[i] for i in range(3)) for p in side]
        mesh.facet(front, DARK, 0.8)
        mesh.facet(list(reversed(back)), DARK, 0.8)
    return mesh


def shell():
    """Nose along +x: a 2.4 mm artillery shell with a copper band and a dark base."""
    mm = 0.001
    mesh = Mesh()
    lathe(mesh, [ogive(1.2 * mm, 0.9 * mm, 0.3 * mm),
                 [(0.3 * mm, 0.3 * mm, SKIN, 1.0), (-0.8 * mm, 0.3 * mm, SKIN, 0.85)],
                 [(-0.8 * mm, 0.3 * mm, CLOTH, 0.9), (-0.8 * mm, 0.32 * mm, CLOTH, 0.9)],
                 [(-0.8 * mm, 0.32 * mm, CLOTH, 0.9), (-0.95 * mm, 0.32 * mm, CLOTH, 0.9)],
                 [(-0.95 * mm, 0.32 * mm, CLOTH, 0.8), (-0.95 * mm, 0.3 * mm, CLOTH, 0.8)],
                 [(-0.95 * mm, 0.3 * mm, DARK, 0.7), (-1.2 * mm, 0.28 * mm, DARK, 0.6)],
                 [(-1.2 * mm, 0.28 * mm, DARK, 0.5), (-1.2 * mm, 0.0, DARK, 0.5)]], 10)
    return mesh


def parachute():
    """A cloth canopy 5 mm across, 4 mm above its load (at the origin), with four dark lines."""
    mm = 0.001
    mesh = Mesh()
    segments, rings = 12, 5
    top = 4.0 * mm
    grid = []
    for j in range(rings + 1):
        polar = (j / rings) * math.radians(70.0)
        ring = []
        for s in range(segments + 1):
            phi = 2.0 * math.pi * s / segments
            n = (math.sin(polar) * math.cos(phi), math.cos(polar), math.sin(polar) * math.sin(phi))
            p = (2.6 * mm * n[0], top - 2.6 * mm + 2.6 * mm * n[1], 2.6 * mm * n[2])
            # Gores: alternate panels a little darker.
            ao = 1.0 - 0.25 * (j / rings) - (0.1 if s % 2 else 0.0)
            ring.append(mesh.add(p, n, CLOTH, ao))
        grid.append(ring)
    for j in range(rings):
        for s in range(segments):
            a, b = grid[j][s], grid[j][s + 1]
            c, d = grid[j + 1][s + 1], grid[j + 1][s]
            mesh.tri(a, b, c)
            mesh.tri(a, c, d)
    # The canopy's inside, so that it reads from below as well.
    inner = Mesh()
    for j in range(rings + 1):
        for s in range(segments + 1):
            p = mesh.positions[grid[j][s]]
            n = mesh.normals[grid[j][s]]
            inner.add(p, tuple(-c for c in n), CLOTH, 0.6)
    for j in range(rings):
        for s in range(segments):
            w = segments + 1
            a, b = j * w + s, j * w + s + 1
            c, d = (j + 1) * w + s + 1, (j + 1) * w + s
            inner.tri(a, c, b)
            inner.tri(a, d, c)
    mesh.merge(inner)
    rim = math.radians(70.0)
    for k in range(4):
        phi = k * math.pi / 2.0
        end = (2.6 * mm * math.sin(rim) * math.cos(phi), top - 2.6 * mm + 2.6 * mm * math.cos(rim),
               2.6 * mm * math.sin(rim) * math.sin(phi))
        side = normalized(cross(end, (0.0, 1.0, 0.0))) if abs(end[0]) + abs(end[2]) > 0 else (1.0, 0.0, 0.0)
        w = 0.04 * mm
        quad = [(side[0] * w, 0.0, side[2] * w), (-side[0] * w, 0.0, -side[2] * w),
                (end[0] - side[0] * w, end[1], end[2] - side[2] * w), (end[0] + side[0] * w, end[1], end[2] + side[2] * w)]
        mesh.facet(quad, DARK, 0.7)
        mesh.facet(list(reversed(quad)), DARK, 0.7)
    box(mesh, (-0.5 * mm, -0.8 * mm, -0.5 * mm), (0.5 * mm, 0.0, 0.5 * mm), DARK)
    return mesh


def rally_flag():
    """A 9 mm pole on a round skin base with a cloth flag, its free end along +x."""
    mm = 0.001
    mesh = Mesh()
    box(mesh, (-1.2 * mm, 0.0, -1.2 * mm), (1.2 * mm, 0.6 * mm, 1.2 * mm), SKIN, ao_bottom=0.5)
    box(mesh, (-0.18 * mm, 0.6 * mm, -0.18 * mm), (0.18 * mm, 9.0 * mm, 0.18 * mm), DARK, ao_bottom=0.6)
    # The cloth in a gentle wave, both faces.
    columns, rows = 6, 2
    front, back = [], []
    for j in range(rows + 1):
        for i in range(columns + 1):
            x = 0.18 * mm + i / columns * 4.2 * mm
            y = 5.6 * mm + j / rows * 3.0 * mm
            z = 0.35 * mm * math.sin(i / columns * math.pi * 1.5)
            slope = 0.35 * mm * math.cos(i / columns * math.pi * 1.5) * math.pi * 1.5 / (4.2 * mm)
            n = normalized((-slope, 0.0, 1.0))
            ao = 0.75 + 0.25 * (j / rows)
            front.append(mesh.add((x, y, z), n, CLOTH, ao))
            back.append(mesh.add((x, y, z), tuple(-c for c in n), CLOTH, ao * 0.9))
    w = columns + 1
    for j in range(rows):
        for i in range(columns):
            a, b, c, d = j * w + i, j * w + i + 1, (j + 1) * w + i + 1, (j + 1) * w + i
            mesh.tri(front[a], front[b], front[c])
            mesh.tri(front[a], front[c], front[d])
            mesh.tri(back[a], back[c], back[b])
            mesh.tri(back[a], back[d], back[c])
    return mesh


def fireball_ico():
    """The unit sphere the fireball shader swells and colours; its texture pair is (longitude,
    latitude) in 0..1, not zones."""
    verts, faces = icosphere(2)
    mesh = Mesh()
    for v in verts:
        u = (math.atan2(v[2], v[0]) / (2.0 * math.pi)) % 1.0
        lat = 0.5 + math.asin(max(-1.0, min(1.0, v[1]))) / math.pi
        mesh.positions.append(tuple(f32(c) for c in v))
        mesh.normals.append(tuple(f32(c) for c in v))
        mesh.uvs.append((f32(u), f32(lat)))
    for a, b, c in faces:
        mesh.tri(a, b, c)
    return mesh


def meshes():
    out = {"fx_debris_%d" % k: debris(k) for k in range(8)}
    out["fx_rubble_0"] = rubble(14, 0.012, 61)
    out["fx_rubble_1"] = rubble(8, 0.007, 67)
    out["fx_missile"] = missile()
    out["fx_shell"] = shell()
    out["fx_parachute"] = parachute()
    out["fx_rally_flag"] = rally_flag()
    out["fx_fireball_ico"] = fireball_ico()
    return out


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                                "Resources")
    folder = os.path.join(root, "Fx")
    os.makedirs(folder, exist_ok=True)
    image, manifest = make_atlas()
    write(os.path.join(folder, "fx_atlas.png"), png_bytes(image))
    write(os.path.join(folder, "fx.json"), (json.dumps(manifest, indent=1) + "\n").encode("utf-8"))
    for name, mesh in sorted(meshes().items()):
        write(os.path.join(folder, name + ".bytes"), mesh.bytes())


if __name__ == "__main__":
    main()
