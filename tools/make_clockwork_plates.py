#!/usr/bin/env python3
"""Writes the two clockwork hand plates, Resources/ClockworkHand/clockwork_plate_left.json and
clockwork_plate_right.json, in the plate format the hand adornment reads (version 1: flat
arrays of positions, normals, colours and triangle indices).

Each plate is authored in the frame of the hand's middle-finger metacarpal joint: origin at the
joint, +Z along the bone toward the knuckle, +Y out of the back of the hand, metres. It is a
brass gear lying on the back of the hand: a toothed rim with a bevelled edge, a darker inner
ring, four spokes and a raised hub. The right plate is the left one mirrored across X (with the
winding turned so that it still faces up). Deterministic: no randomness, numbers rounded to six
decimals, so that a second run writes the same bytes.

Usage: python3 tools/make_clockwork_plates.py [resource-root]   (default: Resources/)
"""

import json
import math
import os
import sys

TEETH = 12
CENTRE_Z = 0.012   # the gear sits a little forward of the joint, over the knuckles' base
LIFT = 0.014       # above the joint, on the skin of the back of the hand
THICKNESS = 0.003
ROOT_R = 0.026     # radius at the teeth's roots
TIP_R = 0.031      # radius at the teeth's tips
INNER_R = 0.019    # inner edge of the rim
HUB_R = 0.006
SPOKES = 4
SPOKE_HALF_WIDTH = 0.0022

BRASS = (0.78, 0.58, 0.24, 1.0)
BRASS_EDGE = (0.55, 0.38, 0.14, 1.0)
BRASS_DARK = (0.36, 0.25, 0.10, 1.0)
STEEL = (0.62, 0.64, 0.66, 1.0)


class Builder:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.colors = []
        self.triangles = []

    def vertex(self, p, n, c):
        self.positions.append(p)
        self.normals.append(n)
        self.colors.append(c)
        return len(self.positions) - 1

    def quad(self, a, b, c, d, n, colour):
        """Two triangles over the corners a, b, c, d in order (winding fixed by orient_front)."""
        i = [self.vertex(p, n, colour) for p in (a, b, c, d)]
        self.triangles += [i[0], i[1], i[2], i[0], i[2], i[3]]

    def fan(self, centre, ring, n, colour):
        """A flat disc from a centre to a closed ring of points, facing n."""
        c = self.vertex(centre, n, colour)
        idx = [self.vertex(p, n, colour) for p in ring]
        for k in range(len(idx)):
            self.triangles += [c, idx[(k + 1) % len(idx)], idx[k]]


def point(r, angle, y):
    return (r * math.sin(angle), y, CENTRE_Z + r * math.cos(angle))


def outline():
    """The toothed outline: each tooth a root, two flank points and a flat tip."""
    pts = []
    step = 2.0 * math.pi / TEETH
    for t in range(TEETH):
        a = t * step
        pts.append((ROOT_R, a))
        pts.append((TIP_R, a + step * 0.2))
        pts.append((TIP_R, a + step * 0.45))
        pts.append((ROOT_R, a + step * 0.65))
    return pts


def build_left():
    b = Builder()
    top = LIFT + THICKNESS
    up = (0.0, 1.0, 0.0)
    rim = outline()
    segments = len(rim)

    # Top of the rim: a band between the toothed outline and the inner circle.
    for k in range(segments):
        r0, a0 = rim[k]
        r1, a1 = rim[(k + 1) % segments]
        b.quad(point(r0, a0, top), point(INNER_R, a0, top), point(INNER_R, a1, top), point(r1, a1, top), up, BRASS)

    # Outer edge: the side walls of the teeth, facing outward.
    for k in range(segments):
        r0, a0 = rim[k]
        r1, a1 = rim[(k + 1) % segments]
        p0, p1 = point(r0, a0, top), point(r1, a1, top)
        q0, q1 = point(r0, a0, LIFT), point(r1, a1, LIFT)
        ex, ez = p1[0] - p0[0], p1[2] - p0[2]
        length = math.hypot(ex, ez)
        n = (ez / length, 0.0, -ex / length) if length > 0 else (0.0, 0.0, 1.0)
        # The wall faces away from the gear's centre (orient_front turns the winding to match).
        mid = ((p0[0] + p1[0]) * 0.5, (p0[2] + p1[2]) * 0.5 - CENTRE_Z)
        if n[0] * mid[0] + n[2] * mid[1] < 0:
            n = (-n[0], 0.0, -n[2])
        b.quad(p0, p1, q1, q0, n, BRASS_EDGE)

    # The dark well inside the rim, a little lower.
    well = LIFT + THICKNESS * 0.35
    ring = [point(INNER_R, 2.0 * math.pi * k / 24, well) for k in range(24)]
    b.fan((0.0, well, CENTRE_Z), ring, up, BRASS_DARK)

    # Spokes from the hub to the rim.
    for s in range(SPOKES):
        a = 2.0 * math.pi * s / SPOKES + math.pi / SPOKES
        dx, dz = math.sin(a), math.cos(a)
        px, pz = dz * SPOKE_HALF_WIDTH, -dx * SPOKE_HALF_WIDTH

        def at(r, side):
            return (r * dx + side * px, top, CENTRE_Z + r * dz + side * pz)

        b.quad(at(HUB_R, -1), at(HUB_R, 1), at(INNER_R + 0.001, 1), at(INNER_R + 0.001, -1), up, BRASS)

    # The raised steel hub.
    hub_top = top + 0.0015
    hub = [point(HUB_R, 2.0 * math.pi * k / 16, hub_top) for k in range(16)]
    b.fan((0.0, hub_top, CENTRE_Z), hub, up, STEEL)
    return b


def orient_front(b):
    """Turns every triangle so that it is clockwise seen from its normal's side."""
    tris = b.triangles
    for t in range(0, len(tris), 3):
        i, j, k = tris[t], tris[t + 1], tris[t + 2]
        p, q, r = b.positions[i], b.positions[j], b.positions[k]
        e1 = [q[m] - p[m] for m in range(3)]
        e2 = [r[m] - p[m] for m in range(3)]
        c = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0])
        n = b.normals[i]
        # Left-handed: a clockwise front face has cross(e1, e2) along the normal.
        if c[0] * n[0] + c[1] * n[1] + c[2] * n[2] < 0:
            tris[t + 1], tris[t + 2] = k, j


def mirrored(b):
    m = Builder()
    m.positions = [(-p[0], p[1], p[2]) for p in b.positions]
    m.normals = [(-n[0], n[1], n[2]) for n in b.normals]
    m.colors = list(b.colors)
    m.triangles = list(b.triangles)
    orient_front(m)
    return m


def rounded(values):
    out = []
    for v in values:
        x = round(v, 6)
        out.append(0.0 if x == 0 else x)
    return out


def document(b):
    flat = lambda rows: [v for row in rows for v in row]
    return {
        "version": 1,
        "positions": rounded(flat(b.positions)),
        "normals": rounded(flat(b.normals)),
        "colors": rounded(flat(b.colors)),
        "triangles": b.triangles,
    }


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "Resources")
    folder = os.path.join(root, "ClockworkHand")
    os.makedirs(folder, exist_ok=True)
    left = build_left()
    orient_front(left)
    for name, plate in (("left", left), ("right", mirrored(left))):
        path = os.path.join(folder, "clockwork_plate_" + name + ".json")
        with open(path, "w", encoding="utf-8", newline="\n") as out:
            json.dump(document(plate), out, separators=(",", ":"))
            out.write("\n")
        print(path, len(plate.positions), "vertices", len(plate.triangles) // 3, "triangles")


if __name__ == "__main__":
    main()
