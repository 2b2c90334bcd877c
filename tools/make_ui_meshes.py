#!/usr/bin/env python3
"""Writes the authored pieces of the table UI under the resource root's UiMeshes/ folder, in the
program's binary mesh format (Dvms: "DVMS", version 1, vertex and index counts, planar positions,
normals and texture pairs, 32-bit indices), as .bytes files:

- ToggleHousing: the collar of the rail's round mode key, turned around the y axis: an accent
  groove floor at the key's plane between radii 0.018 and 0.025 (the key's face has radius 0.02),
  a rounded brass lip up to 1 mm, and the brass skirt at radius 0.0275 down to -0.006 with a ring
  at -0.0048, the top of the band that is stretched for deeper pedestals;
- bezel_edge and bezel_corner: the 12 mm x 5 mm band around the flat screen picture. The edge is a
  cross-section swept along x 0..1 (normals have no x component, so stretching cannot bend them);
  the corner turns the same cross-section through a quarter circle inside its 12 mm square, with
  its two seam rings at exactly the edge's heights and outward distances;
- deck_radar, deck_view_tray, deck_powers, deck_cameo_grid: the command deck's housings, centred
  on their footprint, top at the housing's top height, sunken wells with brass walls and accent
  floors at the well floor height, ceramic sides with a ring at the table plane and the base at
  -0.0015.

Metres, x right, y up, z away from the player. Texture u is the surface zone (0 ceramic, 1 brass,
2 accent, 3 bezel glow) and v the ambient occlusion (0 dark, 1 open). Normals are unit length and
every triangle's front (cross(b - a, c - a)) faces the way its vertex normals do.

Deterministic: plain arithmetic in a fixed order, so a second run writes the same bytes.

    python3 tools/make_ui_meshes.py [resource-root]   (default: Resources/)
"""

import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # leave nothing behind in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "pieces"))
from make_pieces import dvms  # noqa: E402  (the one writer of the format)

CERAMIC, BRASS, ACCENT, GLOW = 0.0, 1.0, 2.0, 3.0


def f32(x):
    """x as the single-precision value the file will hold, so seams compare exactly."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.uvs, self.indices = [], [], [], []

    def add(self, p, n, zone, ao):
        length = math.sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2])
        self.positions.append(tuple(f32(c) for c in p))
        self.normals.append(tuple(f32(c / length) for c in n))
        self.uvs.append((f32(zone), f32(min(max(ao, 0.0), 1.0))))
        return len(self.positions) - 1

    def tri(self, a, b, c):
        """One triangle, its front turned to the side its normals face; slivers are dropped."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        u = [pb[i] - pa[i] for i in range(3)]
        v = [pc[i] - pa[i] for i in range(3)]
        cr = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
        if math.sqrt(sum(x * x for x in cr)) < 1e-13:
            return
        n = [self.normals[a][i] + self.normals[b][i] + self.normals[c][i] for i in range(3)]
        if sum(cr[i] * n[i] for i in range(3)) >= 0.0:
            self.indices += [a, b, c]
        else:
            self.indices += [a, c, b]

    def quad(self, a, b, c, d):
        self.tri(a, b, c)
        self.tri(a, c, d)

    def bytes(self):
        return dvms((self.positions, self.normals, self.uvs, self.indices))


# --- Profiles -----------------------------------------------------------------------------------
# A profile is a list of runs; a run is a list of points (across, y, n_across, n_up, zone, ao)
# joined one to the next with shared vertices (smooth), and runs meet at creases.


def segment(a, b, normal, zone, ao0, ao1):
    """A flat run from a to b facing normal (across, up)."""
    return [(a[0], a[1], normal[0], normal[1], zone, ao0), (b[0], b[1], normal[0], normal[1], zone, ao1)]


def arc(centre, radius, deg0, deg1, steps, zone, ao0, ao1):
    """A rounded run: the normal of each point is its direction from the arc's centre."""
    run = []
    for k in range(steps + 1):
        t = k / steps
        phi = math.radians(deg0 + (deg1 - deg0) * t)
        c, s = math.cos(phi), math.sin(phi)
        run.append((centre[0] + radius * c, centre[1] + radius * s, c, s, zone, ao0 + (ao1 - ao0) * t))
    return run


def snapped(profile):
    """The profile's coordinates as the file's floats, so every piece sharing it agrees exactly."""
    return [[(f32(a), f32(y), na, nu, z, ao) for (a, y, na, nu, z, ao) in run] for run in profile]


def sweep(mesh, profile, frames):
    """Sweeps a profile through a list of frames: place(across, y) -> position and
    turn(n_across, n_up) -> normal; consecutive frames are stitched, closed when the list wraps."""
    closed = frames[-1] is None
    frames = [f for f in frames if f is not None]
    for run in profile:
        rings = []
        for place, turn in frames:
            rings.append([mesh.add(place(a, y), turn(na, nu), z, ao) for (a, y, na, nu, z, ao) in run])
        count = len(rings) if closed else len(rings) - 1
        for j in range(count):
            r0, r1 = rings[j], rings[(j + 1) % len(rings)]
            for k in range(len(run) - 1):
                mesh.quad(r0[k], r0[k + 1], r1[k + 1], r1[k])


# --- Toggle housing -----------------------------------------------------------------------------
HOUSING_GROOVE_INNER = 0.018
HOUSING_GROOVE_OUTER = 0.025
HOUSING_OUTER = 0.0275
HOUSING_BAND_TOP = -0.0048
HOUSING_BOTTOM = -0.006
HOUSING_LIP = 0.001
HOUSING_SEGMENTS = 72


def toggle_housing():
    ro, ri = 0.0006, 0.0003
    skirt = [
        (HOUSING_OUTER, HOUSING_BOTTOM, 1.0, 0.0, BRASS, 0.45),
        (HOUSING_OUTER, HOUSING_BAND_TOP, 1.0, 0.0, BRASS, 0.55),
    ] + arc((HOUSING_OUTER - ro, HOUSING_LIP - ro), ro, 0.0, 90.0, 3, BRASS, 1.0, 1.0)
    lip = arc((HOUSING_GROOVE_OUTER + ri, HOUSING_LIP - ri), ri, 90.0, 180.0, 3, BRASS, 1.0, 0.8) + [
        (HOUSING_GROOVE_OUTER, 0.0, -1.0, 0.0, BRASS, 0.6)
    ]
    # The flat top of the lip joins the outer and inner roundings.
    top = segment((HOUSING_OUTER - ro, HOUSING_LIP), (HOUSING_GROOVE_OUTER + ri, HOUSING_LIP), (0, 1), BRASS, 1.0, 1.0)
    floor = segment((HOUSING_GROOVE_OUTER, 0.0), (HOUSING_GROOVE_INNER, 0.0), (0, 1), ACCENT, 0.55, 0.7)
    # Under the key's cap, out of sight, so the gap round the key never shows through.
    inner = segment((HOUSING_GROOVE_INNER, 0.0), (HOUSING_GROOVE_INNER, -0.002), (-1, 0), ACCENT, 0.5, 0.3)
    frames = []
    for j in range(HOUSING_SEGMENTS):
        theta = 2.0 * math.pi * j / HOUSING_SEGMENTS
        c, s = math.cos(theta), math.sin(theta)
        frames.append((lambda r, y, c=c, s=s: (r * c, y, r * s), lambda nr, nu, c=c, s=s: (nr * c, nu, nr * s)))
    frames.append(None)
    mesh = Mesh()
    sweep(mesh, snapped([skirt, top, lip, floor, inner]), frames)
    return mesh


# --- Bezel --------------------------------------------------------------------------------------
BAND_WIDTH = 0.012
BAND_HEIGHT = 0.005
EDGE_COLUMNS = 16
CORNER_STEPS = 8


def bezel_profile():
    """Across = outward from the picture's edge, from the glass wall at the picture over the glow
    ledge, the brass step and the ceramic top to the outer wall."""
    return snapped([
        segment((0.0, 0.0), (0.0, 0.003), (-1, 0), ACCENT, 0.5, 0.8),
        segment((0.0, 0.003), (0.0025, 0.003), (0, 1), GLOW, 1.0, 1.0),
        segment((0.0025, 0.003), (0.0025, 0.0042), (-1, 0), BRASS, 0.7, 1.0),
        segment((0.0025, 0.0042), (0.0035, BAND_HEIGHT), (-0.0008, 0.001), BRASS, 1.0, 1.0),
        segment((0.0035, BAND_HEIGHT), (0.010, BAND_HEIGHT), (0, 1), CERAMIC, 1.0, 1.0),
        segment((0.010, BAND_HEIGHT), (BAND_WIDTH, 0.003), (0.002, 0.002), CERAMIC, 1.0, 0.9),
        segment((BAND_WIDTH, 0.003), (BAND_WIDTH, 0.0), (1, 0), CERAMIC, 0.9, 0.45),
    ])


def bezel_edge(profile):
    frames = []
    for k in range(EDGE_COLUMNS + 1):
        x = k / EDGE_COLUMNS
        frames.append((lambda t, y, x=x: (x, y, t), lambda nt, nu: (0.0, nu, nt)))
    mesh = Mesh()
    sweep(mesh, profile, frames)
    return mesh


def bezel_corner(profile):
    """Turned about the picture's corner from the next side's start (x = across, z = 0) to the end
    of its own side (x = 0, z = across); both seam rings are written with exact zeros."""
    frames = []
    for j in range(CORNER_STEPS + 1):
        if j == 0:
            c, s = 1.0, 0.0
        elif j == CORNER_STEPS:
            c, s = 0.0, 1.0
        else:
            theta = 0.5 * math.pi * j / CORNER_STEPS
            c, s = math.cos(theta), math.sin(theta)
        frames.append((lambda t, y, c=c, s=s: (t * c, y, t * s), lambda nt, nu, c=c, s=s: (nt * c, nu, nt * s)))
    mesh = Mesh()
    sweep(mesh, profile, frames)
    return mesh


# --- Deck housings ------------------------------------------------------------------------------
BOTTOM = -0.0015
BAND_TOP = 0.0
WELL_CORNER = 0.003
KEY_CLEARANCE = 0.001


def rounded_rect(half_w, half_d, radius):
    """Signed distance and outward normal of a rounded rectangle centred on the origin."""
    def sdf(x, z):
        qx, qz = abs(x) - (half_w - radius), abs(z) - (half_d - radius)
        outside = math.hypot(max(qx, 0.0), max(qz, 0.0))
        return outside + min(max(qx, qz), 0.0) - radius

    def normal(x, z):
        qx, qz = abs(x) - (half_w - radius), abs(z) - (half_d - radius)
        sx, sz = (1.0 if x >= 0 else -1.0), (1.0 if z >= 0 else -1.0)
        if qx > 0.0 and qz > 0.0:
            h = math.hypot(qx, qz)
            return (sx * qx / h, sz * qz / h)
        return (sx, 0.0) if qx >= qz else (0.0, sz)

    def angles():
        out = []
        steps = 6
        for k, (cx, cz) in enumerate([(1, -1), (1, 1), (-1, 1), (-1, -1)]):
            for j in range(steps + 1):
                phi = math.radians((k - 1) * 90.0 + j * 90.0 / steps)
                out.append(math.atan2(cz * (half_d - radius) + radius * math.sin(phi),
                                      cx * (half_w - radius) + radius * math.cos(phi)))
        return out

    return sdf, normal, angles


def circle(radius, count=48):
    def sdf(x, z):
        return math.hypot(x, z) - radius

    def normal(x, z):
        h = math.hypot(x, z)
        return (x / h, z / h)

    def angles():
        return [2.0 * math.pi * k / count - math.pi for k in range(count)]

    return sdf, normal, angles


def ray_to(shape_sdf, dx, dz):
    """How far from the centre along (dx, dz) the outline lies (the shapes are convex)."""
    lo, hi = 0.0, 1.0
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        if shape_sdf(mid * dx, mid * dz) < 0.0:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def housing(kind):
    width, depth, top, floor, wells = kind["footprint"][0], kind["footprint"][1], kind["top"], kind["floor"], kind["wells"]
    mesh = Mesh()
    boundary = {"x0": [], "x1": [], "z0": [], "z1": []}
    hw, hd = width / 2.0, depth / 2.0
    for well in wells:
        cx, cz = well["centre"]
        x0, z0, x1, z1 = well["cell"]
        outlines = well["outlines"]  # innermost (the well's edge) first
        corners = [(x1, z0), (x1, z1), (x0, z1), (x0, z0)]
        angles = set()
        for shape in outlines:
            angles.update(round(a, 12) for a in shape[2]())
        corner_at = {}
        for (px, pz) in corners:
            a = round(math.atan2(pz - cz, px - cx), 12)
            angles.add(a)
            corner_at[a] = (px, pz)
        angles = sorted(angles)

        # Rings at the top: one per outline, then the cell's rectangle.
        rings = []
        for shape in outlines:
            ring = []
            for a in angles:
                dx, dz = math.cos(a), math.sin(a)
                s = ray_to(shape[0], dx, dz)
                ring.append((cx + s * dx, cz + s * dz, shape[1](s * dx, s * dz)))
            rings.append(ring)
        cell = []
        for a in angles:
            if a in corner_at:
                cell.append(corner_at[a])
                continue
            dx, dz = math.cos(a), math.sin(a)
            reach = []
            if dx > 1e-15:
                reach.append((x1 - cx) / dx)
            if dx < -1e-15:
                reach.append((x0 - cx) / dx)
            if dz > 1e-15:
                reach.append((z1 - cz) / dz)
            if dz < -1e-15:
                reach.append((z0 - cz) / dz)
            s = min(reach)
            px, pz = cx + s * dx, cz + s * dz
            # Points on the cell's sides lie exactly on them.
            for side, value in (("x", x0), ("x", x1), ("z", z0), ("z", z1)):
                if side == "x" and abs(px - value) < 1e-12:
                    px = value
                if side == "z" and abs(pz - value) < 1e-12:
                    pz = value
            cell.append((px, pz))
        n = len(angles)

        # The top: brass lip rings between the outlines, ceramic from the last outline to the cell.
        tops = [[(x, z) for (x, z, _) in ring] for ring in rings] + [cell]
        for k in range(len(tops) - 1):
            zone = well["lip_zone"] if k < len(tops) - 2 else CERAMIC
            inner = [mesh.add((x, top, z), (0, 1, 0), zone, 0.85) for (x, z) in tops[k]]
            outer = [mesh.add((x, top, z), (0, 1, 0), zone, 1.0) for (x, z) in tops[k + 1]]
            for i in range(n):
                j = (i + 1) % n
                mesh.quad(inner[i], inner[j], outer[j], outer[i])

        # The well's wall, facing into the well, and its accent floor.
        edge = rings[0]
        upper = [mesh.add((x, top, z), (-nx, 0, -nz), BRASS, 0.8) for (x, z, (nx, nz)) in edge]
        lower = [mesh.add((x, floor, z), (-nx, 0, -nz), BRASS, 0.4) for (x, z, (nx, nz)) in edge]
        for i in range(n):
            j = (i + 1) % n
            mesh.quad(upper[i], upper[j], lower[j], lower[i])
        centre = mesh.add((cx, floor, cz), (0, 1, 0), ACCENT, 0.9)
        rim = [mesh.add((x, floor, z), (0, 1, 0), ACCENT, 0.5) for (x, z, _) in edge]
        for i in range(n):
            mesh.tri(centre, rim[i], rim[(i + 1) % n])

        for (px, pz) in cell:
            if px == -hw:
                boundary["x0"].append((pz, px, pz))
            if px == hw:
                boundary["x1"].append((pz, px, pz))
            if pz == -hd:
                boundary["z0"].append((px, px, pz))
            if pz == hd:
                boundary["z1"].append((px, px, pz))

    # The outer sides, through every point the top has on them, with a ring at the table plane.
    outward = {"x0": (-1, 0, 0), "x1": (1, 0, 0), "z0": (0, 0, -1), "z1": (0, 0, 1)}
    for side in ("x0", "x1", "z0", "z1"):
        points = sorted(set(boundary[side]))
        heights = [(top, 0.9), (BAND_TOP, 0.6), (BOTTOM, 0.45)]
        columns = [[mesh.add((px, y, pz), outward[side], CERAMIC, ao) for (y, ao) in heights] for (_, px, pz) in points]
        for i in range(len(columns) - 1):
            for k in range(len(heights) - 1):
                mesh.quad(columns[i][k], columns[i + 1][k], columns[i + 1][k + 1], columns[i][k + 1])
    return mesh


def rect_well(centre, cell, key_w, key_d):
    half_w, half_d = key_w / 2.0 + KEY_CLEARANCE, key_d / 2.0 + KEY_CLEARANCE
    return {"centre": centre, "cell": cell, "outlines": [rounded_rect(half_w, half_d, WELL_CORNER)], "lip_zone": CERAMIC}


def deck_kinds():
    kinds = {}
    # The radar window's frame: one well, the window, in a 6 mm rim.
    kinds["deck_radar"] = {
        "footprint": (0.108, 0.067), "top": 0.002, "floor": 0.0005,
        "wells": [{"centre": (0.0, 0.0), "cell": (-0.054, -0.0335, 0.054, 0.0335),
                   "outlines": [rounded_rect(0.048, 0.0275, 0.003)], "lip_zone": CERAMIC}],
    }
    # Three view keys 36 x 32 mm at a 42 mm pitch.
    kinds["deck_view_tray"] = {
        "footprint": (0.132, 0.044), "top": 0.0014, "floor": 0.0002,
        "wells": [rect_well(((i - 1) * 0.042, 0.0), (-0.066 if i == 0 else (i - 1) * 0.042 - 0.021, -0.022,
                                                   0.066 if i == 2 else (i - 1) * 0.042 + 0.021, 0.022), 0.036, 0.032)
                  for i in range(3)],
    }
    # Two round power keys: a groove of radius 20 mm inside a brass lip to 24 mm.
    kinds["deck_powers"] = {
        "footprint": (0.108, 0.058), "top": 0.002, "floor": 0.0004,
        "wells": [{"centre": (x, 0.0), "cell": (x0, -0.029, x1, 0.029),
                   "outlines": [circle(0.02), circle(0.024)], "lip_zone": BRASS}
                  for (x, x0, x1) in ((-0.025, -0.054, 0.0), (0.025, 0.0, 0.054))],
    }
    # Eight cameo keys 34 x 32 mm at 39 x 37 mm: a far row (0 to 3) and a near row (4 to 7).
    wells = []
    for j in range(8):
        cx, cz = ((j % 4) - 1.5) * 0.039, 0.0185 if j < 4 else -0.0185
        x0 = -0.081 if j % 4 == 0 else cx - 0.0195
        x1 = 0.081 if j % 4 == 3 else cx + 0.0195
        z0, z1 = (0.0, 0.04) if j < 4 else (-0.04, 0.0)
        wells.append(rect_well((cx, cz), (x0, z0, x1, z1), 0.034, 0.032))
    kinds["deck_cameo_grid"] = {"footprint": (0.162, 0.08), "top": 0.0014, "floor": 0.0002, "wells": wells}
    return kinds


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
    folder = os.path.join(root, "UiMeshes")
    os.makedirs(folder, exist_ok=True)
    profile = bezel_profile()
    pieces = [("ToggleHousing", toggle_housing()), ("bezel_edge", bezel_edge(profile)),
              ("bezel_corner", bezel_corner(profile))]
    pieces += [(name, housing(kind)) for name, kind in deck_kinds().items()]
    for name, mesh in pieces:
        with open(os.path.join(folder, name + ".bytes"), "wb") as out:
            out.write(mesh.bytes())


if __name__ == "__main__":
    main()
