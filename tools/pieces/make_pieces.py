#!/usr/bin/env python3
"""Writes the packed piece catalogue of the six pieces of the smaller rule set and the two scenery
props (the relay tower and the deposit's crystal cluster) and the derrick objective.

Each piece is modelled from boxes in model metres (model scale 1, y up, the piece facing +x,
its ground at y = 0) and written in the program's binary mesh format (Dvms: "DVMS", version 1,
vertex and index counts, planar positions, normals and texture pairs, 32-bit indices), with a
far-distance mesh of its bounding boxes, the hull and turret parts of the split pieces, a player
and an opponent albedo texture (PNG), the catalogue "Pieces/pieces2" and the older measurement
manifest "Pieces/pieces". The output is a pure function of this file: run it again and nothing
changes.

    python3 tools/pieces/make_pieces.py [Resources/Pieces]
"""

import json
import os
import struct
import sys
import zlib

TEXTURE_SIZE = 64

# Texture regions (u0, u1) of the albedo; every face of a box samples the middle of its region's
# v range, so a box takes one of these tones.
REGIONS = {
    "body": (0.0, 0.5),
    "dark": (0.5, 0.75),
    "accent": (0.75, 1.0),
}

TEAM = {"player": (31, 111, 116), "opponent": (156, 63, 44)}
DARK = (58, 61, 66)
CERAMIC = (233, 229, 220)


def box(lo, hi, tone):
    return {"lo": lo, "hi": hi, "tone": tone}


def box_faces(b, offset=(0.0, 0.0, 0.0)):
    """The 6 faces of a box as (corners, normal), each face wound so that its front is outside."""
    x0, y0, z0 = (b["lo"][i] + offset[i] for i in range(3))
    x1, y1, z1 = (b["hi"][i] + offset[i] for i in range(3))
    return [
        ([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], (1, 0, 0)),
        ([(x0, y0, z1), (x0, y1, z1), (x0, y1, z0), (x0, y0, z0)], (-1, 0, 0)),
        ([(x0, y1, z0), (x0, y1, z1), (x1, y1, z1), (x1, y1, z0)], (0, 1, 0)),
        ([(x0, y0, z1), (x0, y0, z0), (x1, y0, z0), (x1, y0, z1)], (0, -1, 0)),
        ([(x1, y0, z1), (x1, y1, z1), (x0, y1, z1), (x0, y0, z1)], (0, 0, 1)),
        ([(x0, y0, z0), (x0, y1, z0), (x1, y1, z0), (x1, y0, z0)], (0, 0, -1)),
    ]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def mesh_of(boxes, offset=(0.0, 0.0, 0.0)):
    positions, normals, uvs, indices = [], [], [], []
    for b in boxes:
        u0, u1 = REGIONS[b["tone"]]
        for corners, normal in box_faces(b, offset):
            base = len(positions)
            # The two triangles of the face, wound so that cross(b - a, c - a) points outwards.
            first = cross(sub(corners[1], corners[0]), sub(corners[2], corners[0]))
            outward = sum(first[i] * normal[i] for i in range(3)) >= 0.0
            for k, corner in enumerate(corners):
                positions.append(corner)
                normals.append(normal)
                uvs.append((u0 + (u1 - u0) * (0.2 if k in (0, 1) else 0.8), 0.2 if k in (0, 3) else 0.8))
            if outward:
                indices += [base, base + 1, base + 2, base, base + 2, base + 3]
            else:
                indices += [base, base + 2, base + 1, base, base + 3, base + 2]
    return positions, normals, uvs, indices


def dvms(mesh):
    positions, normals, uvs, indices = mesh
    out = bytearray(b"DVMS")
    out += struct.pack("<iii", 1, len(positions), len(indices))
    for p in positions:
        out += struct.pack("<fff", *p)
    for n in normals:
        out += struct.pack("<fff", *n)
    for uv in uvs:
        out += struct.pack("<ff", *uv)
    for i in indices:
        out += struct.pack("<I", i)
    return bytes(out)


def bounds_of(boxes, offset=(0.0, 0.0, 0.0)):
    lo = [min(b["lo"][i] + offset[i] for b in boxes) for i in range(3)]
    hi = [max(b["hi"][i] + offset[i] for b in boxes) for i in range(3)]
    return lo, hi


def far_of(boxes, offset=(0.0, 0.0, 0.0)):
    lo, hi = bounds_of(boxes, offset)
    return mesh_of([box(lo, hi, "body")])


def png(rgba_rows):
    height = len(rgba_rows)
    width = len(rgba_rows[0]) // 4
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def albedo(team, dark=DARK, accent=CERAMIC):
    rows = []
    for y in range(TEXTURE_SIZE):
        row = []
        for x in range(TEXTURE_SIZE):
            u = (x + 0.5) / TEXTURE_SIZE
            if u < 0.5:
                colour = team
            elif u < 0.75:
                colour = dark
            else:
                colour = accent
            # Panel lines every 16 texels, a little darker, so the surface reads as plates.
            shade = 0.86 if (x % 16 == 0 or y % 16 == 0) else 1.0
            row += [int(round(c * shade)) for c in colour] + [255]
        rows.append(row)
    return png(rows)


def mm(v):
    return round(v * 1000.0, 3)


# --- The pieces ---------------------------------------------------------------------------------

def skimmer():
    hull = [
        box((-0.009, 0.0, -0.0045), (0.009, 0.0012, 0.0045), "dark"),
        box((-0.011, 0.0012, -0.0055), (0.012, 0.0042, 0.0055), "body"),
        box((-0.008, 0.0018, -0.0095), (0.0, 0.0026, 0.0095), "body"),
        box((-0.011, 0.0042, -0.0035), (-0.008, 0.011, -0.0025), "accent"),
        box((-0.011, 0.0042, 0.0025), (-0.008, 0.011, 0.0035), "accent"),
        box((0.0095, 0.0018, -0.0012), (0.0126, 0.0025, 0.0012), "dark"),
    ]
    return {"id": "skimmer", "kind": "unit", "whole": hull, "parts": None, "tread": False,
            "center": 4.2, "muzzle": 2.2, "muzzlePoint": (0.0126, 0.0022, 0.0)}


def tracked(id, hull_len, hull_half_w, hull_h, turret_half, barrel_len, barrel_r):
    hull = [
        box((-hull_len * 0.52, 0.0, -hull_half_w), (hull_len * 0.45, hull_h * 0.55, -hull_half_w + 0.003), "dark"),
        box((-hull_len * 0.52, 0.0, hull_half_w - 0.003), (hull_len * 0.45, hull_h * 0.55, hull_half_w), "dark"),
        box((-hull_len * 0.5, hull_h * 0.35, -hull_half_w + 0.0015), (hull_len * 0.42, hull_h, hull_half_w - 0.0015), "body"),
    ]
    pivot = (-0.002, hull_h, 0.0)
    turret = [
        box((-turret_half, 0.0, -turret_half * 0.85), (turret_half, 0.0032, turret_half * 0.85), "body"),
        box((-turret_half * 0.6, 0.0032, -turret_half * 0.4), (turret_half * 0.2, 0.0042, turret_half * 0.4), "accent"),
        box((turret_half, 0.0012 - barrel_r, -barrel_r), (turret_half + barrel_len, 0.0012 + barrel_r, barrel_r), "dark"),
    ]
    muzzle_local = (turret_half + barrel_len, 0.0012, 0.0)
    return {"id": id, "kind": "unit", "whole": hull, "parts": (hull, pivot, turret), "tread": True,
            "center": hull_h * 1000.0 * 0.75, "muzzle": (hull_h + 0.0012) * 1000.0,
            "muzzleLocal": muzzle_local,
            "muzzlePoint": tuple(pivot[i] + muzzle_local[i] for i in range(3))}


def core():
    parts = [
        box((-0.0125, 0.0, -0.0125), (0.0125, 0.0052, 0.0125), "body"),
        box((-0.0124, 0.0052, -0.0124), (0.0124, 0.0066, 0.0124), "accent"),
        box((-0.0093, 0.0066, -0.0093), (0.0093, 0.0128, 0.0093), "body"),
        box((-0.006, 0.0128, -0.006), (0.006, 0.019, 0.006), "body"),
        box((-0.0045, 0.019, -0.0045), (0.0045, 0.0215, 0.0045), "accent"),
        box((-0.00045, 0.0215, -0.00045), (0.00045, 0.029, 0.00045), "dark"),
    ]
    return {"id": "core", "kind": "structure", "whole": parts, "parts": None, "tread": False}


def foundry():
    parts = [
        box((-0.0132, 0.0, -0.0108), (0.0132, 0.0108, 0.009), "body"),
        box((-0.0135, 0.0108, -0.0111), (0.0135, 0.012, 0.0093), "accent"),
        box((-0.0126, 0.012, -0.006), (0.0126, 0.0165, 0.004), "dark"),
        box((-0.0115, 0.012, 0.0025), (-0.0065, 0.031, 0.0075), "body"),
        box((-0.0051, 0.0, -0.0122), (0.0051, 0.008, -0.0105), "dark"),
    ]
    return {"id": "foundry", "kind": "structure", "whole": parts, "parts": None, "tread": False}


def extractor():
    legs = []
    for sx in (-1, 1):
        for sz in (-1, 1):
            legs.append(box((sx * 0.0070 - 0.0007, 0.0, sz * 0.0070 - 0.0007),
                            (sx * 0.0070 + 0.0007, 0.026, sz * 0.0070 + 0.0007), "body"))
    parts = legs + [
        box((-0.0078, 0.0085, -0.0078), (0.0078, 0.0095, 0.0078), "accent"),
        box((-0.0078, 0.0185, -0.0078), (0.0078, 0.0195, 0.0078), "accent"),
        box((-0.0009, 0.002, -0.0009), (0.0009, 0.026, 0.0009), "dark"),
        box((-0.003, 0.025, -0.003), (0.003, 0.030, 0.003), "body"),
        box((-0.0033, 0.030, -0.0033), (0.0033, 0.0312, 0.0033), "accent"),
    ]
    return {"id": "extractor", "kind": "structure", "whole": parts, "parts": None, "tread": False}


def pieces():
    bulwark = tracked("bulwark", 0.024, 0.008, 0.0075, 0.004, 0.007, 0.0006)
    lancer = tracked("lancer", 0.019, 0.0075, 0.007, 0.0035, 0.016, 0.00075)
    return [skimmer(), bulwark, lancer, core(), foundry(), extractor()]


# --- The scenery props (no team colours, one albedo each) ----------------------------------------

RELAY_TONES = ((178, 182, 186), (52, 56, 62), (236, 214, 150))
DEPOSIT_TONES = ((64, 72, 80), (40, 44, 50), (104, 176, 222))


def relay():
    # A plinth of 13 mm (the square the relay's base height is taken over), a tower with a collar,
    # the dish and its mast; the top at 60 mm puts the dish at 48 mm.
    parts = [
        box((-0.0065, 0.0, -0.0065), (0.0065, 0.006, 0.0065), "dark"),
        box((-0.003, 0.006, -0.003), (0.003, 0.046, 0.003), "body"),
        box((-0.0045, 0.040, -0.0045), (0.0045, 0.044, 0.0045), "accent"),
        box((-0.0015, 0.046, -0.0015), (0.0015, 0.052, 0.0015), "dark"),
        box((-0.009, 0.052, -0.009), (0.009, 0.056, 0.009), "accent"),
        box((-0.0006, 0.056, -0.0006), (0.0006, 0.060, 0.0006), "dark"),
    ]
    return {"id": "relay", "whole": parts, "tones": RELAY_TONES}


def deposit():
    # A low plate with a cluster of crystals of uneven height, its ground at the plate's top.
    parts = [box((-0.010, -0.0012, -0.010), (0.010, 0.0, 0.010), "dark")]
    for x, z, half, height in ((0.0, 0.0, 0.0022, 0.0095), (0.0045, 0.002, 0.0016, 0.0062),
                               (-0.004, 0.0035, 0.0015, 0.0055), (-0.0025, -0.0045, 0.0018, 0.0071),
                               (0.004, -0.004, 0.0012, 0.0044)):
        parts.append(box((x - half, 0.0, z - half), (x + half, height, z + half), "accent"))
    return {"id": "deposit", "whole": parts, "tones": DEPOSIT_TONES}


def props():
    return [relay(), deposit()]


# --- The derrick (one neutral albedo; the board tints its material by holder) ---------------------

# Light tones, so the holder tints over them still read as team colours.
DERRICK_TONES = ((214, 210, 200), (70, 72, 76), (196, 168, 104))


def derrick():
    # The piece stands centred on its anchor with its ground at y = 0: a square plate of 16 mm
    # (the square its ground height is taken over), a tapering tower of four legs in two storeys
    # with bracing bands, the crown block on top and a tank at the back corner.
    parts = [box((-0.008, 0.0, -0.008), (0.008, 0.0015, 0.008), "dark")]
    for sx in (-1, 1):
        for sz in (-1, 1):
            parts.append(box((sx * 0.0055 - 0.00035, 0.0015, sz * 0.0055 - 0.00035),
                             (sx * 0.0055 + 0.00035, 0.014, sz * 0.0055 + 0.00035), "body"))
            parts.append(box((sx * 0.0035 - 0.0003, 0.014, sz * 0.0035 - 0.0003),
                             (sx * 0.0035 + 0.0003, 0.028, sz * 0.0035 + 0.0003), "body"))
    parts += [
        box((-0.0062, 0.0135, -0.0062), (0.0062, 0.0145, 0.0062), "accent"),
        box((-0.0040, 0.0265, -0.0040), (0.0040, 0.0275, 0.0040), "accent"),
        box((-0.0020, 0.0280, -0.0020), (0.0020, 0.0310, 0.0020), "accent"),
        box((-0.0075, 0.0015, 0.0040), (-0.0042, 0.0050, 0.0075), "dark"),
    ]
    # Far from the eye: the plate, one block for the tower and the crown.
    far = [parts[0], box((-0.0058, 0.0015, -0.0058), (0.0058, 0.028, 0.0058), "body"), parts[-2]]
    return {"id": "derrick", "whole": parts, "far": far, "tones": DERRICK_TONES}


def derrick_entry_of(piece):
    entry = prop_entry_of(piece)
    entry["lod1"] = {"enabled": True, "budget": 24, "mesh": "Pieces/%s.lod1.bytes" % piece["id"]}
    return entry


def prop_entry_of(prop):
    lo, hi = bounds_of(prop["whole"])
    return {
        "id": prop["id"],
        "kind": "prop",
        "team": False,
        "mesh": "Pieces/%s.bytes" % prop["id"],
        "tread": False,
        "maps": {"ao": False},
        "sizeMm": [mm(hi[0] - lo[0]), mm(hi[1] - lo[1]), mm(hi[2] - lo[2])],
        "footprint": {"min": [round(lo[0], 6), round(lo[2], 6)], "max": [round(hi[0], 6), round(hi[2], 6)]},
        "bounds": {"min": [round(v, 6) for v in lo], "max": [round(v, 6) for v in hi]},
    }


def whole_boxes(piece):
    if piece["parts"] is None:
        return piece["whole"], []
    hull, pivot, turret = piece["parts"]
    moved = [box(tuple(b["lo"][i] + pivot[i] for i in range(3)), tuple(b["hi"][i] + pivot[i] for i in range(3)), b["tone"])
             for b in turret]
    return hull, moved


def entry_of(piece):
    hull, turret_moved = whole_boxes(piece)
    lo, hi = bounds_of(hull + turret_moved)
    entry = {
        "id": piece["id"],
        "kind": piece["kind"],
        "team": True,
        "mesh": "Pieces/%s.bytes" % piece["id"],
        "tread": piece["tread"],
        "maps": {"ao": False},
        "sizeMm": [mm(hi[0] - lo[0]), mm(hi[1] - lo[1]), mm(hi[2] - lo[2])],
        "footprint": {"min": [round(lo[0], 6), round(lo[2], 6)], "max": [round(hi[0], 6), round(hi[2], 6)]},
        "bounds": {"min": [round(v, 6) for v in lo], "max": [round(v, 6) for v in hi]},
        "lod1": {"enabled": True, "budget": 24, "mesh": "Pieces/%s.lod1.bytes" % piece["id"]},
    }
    if piece["kind"] == "unit":
        entry["centerHeightMm"] = round(piece["center"], 3)
        entry["muzzleHeightMm"] = round(piece["muzzle"], 3)
        entry["muzzle"] = [round(v, 6) for v in piece["muzzlePoint"]]
    anchors = [{"name": "roofFire", "part": "hull" if piece["parts"] else "",
                "position": [0.0, round(hi[1], 6), 0.0], "piecePosition": [0.0, round(hi[1], 6), 0.0]}]
    if piece["parts"] is not None:
        _, pivot, _ = piece["parts"]
        entry["parts"] = [
            {"name": "hull", "parent": "", "pivot": [0.0, 0.0, 0.0], "faces": "+X",
             "lod1Mesh": "Pieces\\%s.hull.lod1.bytes" % piece["id"]},
            {"name": "turret", "parent": "hull", "pivot": [round(v, 6) for v in pivot], "yawAxis": [0, 1, 0],
             "faces": "+X", "lod1Mesh": "Pieces/%s.turret.lod1.bytes" % piece["id"]},
        ]
        anchors.append({"name": "muzzle", "part": "turret", "position": [round(v, 6) for v in piece["muzzleLocal"]],
                        "piecePosition": [round(v, 6) for v in piece["muzzlePoint"]]})
    elif piece["kind"] == "unit":
        anchors.append({"name": "muzzle", "part": "", "position": [round(v, 6) for v in piece["muzzlePoint"]],
                        "piecePosition": [round(v, 6) for v in piece["muzzlePoint"]]})
    entry["anchors"] = anchors
    return entry


def write(folder, name, data):
    path = os.path.join(folder, name)
    with open(path, "wb") as out:
        out.write(data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "Resources", "Pieces")
    os.makedirs(folder, exist_ok=True)
    catalogue = {"format": "duskvane-pieces/2", "pieces": []}
    manifest = {"pieces": []}
    player, opponent = albedo(TEAM["player"]), albedo(TEAM["opponent"])
    for piece in pieces():
        id = piece["id"]
        hull, turret_moved = whole_boxes(piece)
        write(folder, id + ".bytes", dvms(mesh_of(hull + turret_moved)))
        write(folder, id + ".lod1.bytes", dvms(far_of(hull + turret_moved)))
        if piece["parts"] is not None:
            _, _, turret = piece["parts"]
            write(folder, id + ".hull.bytes", dvms(mesh_of(hull)))
            write(folder, id + ".turret.bytes", dvms(mesh_of(turret)))
            write(folder, id + ".hull.lod1.bytes", dvms(far_of(hull)))
            write(folder, id + ".turret.lod1.bytes", dvms(far_of(turret)))
        write(folder, id + "_albedo.png", player)
        write(folder, id + "_albedo_rust.png", opponent)
        entry = entry_of(piece)
        catalogue["pieces"].append(entry)
        manifest["pieces"].append({k: entry[k] for k in ("id", "sizeMm", "footprint", "bounds") if k in entry} |
                                  {k: entry[k] for k in ("muzzleHeightMm", "centerHeightMm", "muzzle") if k in entry})
    for prop in props():
        id = prop["id"]
        write(folder, id + ".bytes", dvms(mesh_of(prop["whole"])))
        write(folder, id + "_albedo.png", albedo(*prop["tones"]))
        entry = prop_entry_of(prop)
        catalogue["pieces"].append(entry)
        manifest["pieces"].append({k: entry[k] for k in ("id", "sizeMm", "footprint", "bounds")})
    piece = derrick()
    write(folder, "derrick.bytes", dvms(mesh_of(piece["whole"])))
    write(folder, "derrick.lod1.bytes", dvms(mesh_of(piece["far"])))
    write(folder, "derrick_albedo.png", albedo(*piece["tones"]))
    entry = derrick_entry_of(piece)
    catalogue["pieces"].append(entry)
    manifest["pieces"].append({k: entry[k] for k in ("id", "sizeMm", "footprint", "bounds")})
    write(folder, "pieces2.json", (json.dumps(catalogue, indent=2) + "\n").encode())
    write(folder, "pieces.json", (json.dumps(manifest, indent=2) + "\n").encode())


if __name__ == "__main__":
    main()
