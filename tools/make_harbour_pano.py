#!/usr/bin/env python3
"""Writes the harbour panorama of the prompt card's globe, Resources/World/harbour_pano.png: an
equirectangular picture (256 x 128, RGBA, 8 bits a channel) of a dusk harbour seen from the
water: a sky darkening from an amber horizon to deep blue, a low sun, a line of hills, a quay
with warehouses and two cranes on one side and a lighthouse on the other, and a sea that
reflects the sky with soft ripples.

Deterministic: everything is computed from the pixel's position, with no randomness and no
floating-point result that depends on the platform beyond the last bit, rounded to whole
channel values; a second run writes the same bytes (zlib level 9, no time stamps).

Usage: python3 tools/make_harbour_pano.py [resource-root]   (default: Resources/)
"""

import math
import os
import struct
import sys
import zlib

WIDTH = 256
HEIGHT = 128
HORIZON = HEIGHT // 2


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def sky(x, y):
    up = (HORIZON - y) / HORIZON  # 0 at the horizon, 1 at the zenith
    colour = mix((0.96, 0.62, 0.30), (0.22, 0.28, 0.52), up ** 0.6)
    colour = mix(colour, (0.08, 0.10, 0.24), (up - 0.6) / 0.4)
    # The sun, low over the hills, with a glow around it.
    dx = min(abs(x - 96), WIDTH - abs(x - 96))
    dy = y - (HORIZON - 9)
    d = math.sqrt(dx * dx + dy * dy)
    if d < 4.5:
        return (1.0, 0.90, 0.62)
    return mix(colour, (1.0, 0.78, 0.45), 0.55 * math.exp(-d / 14.0))


def skyline(x):
    """Height in pixels above the horizon of the land and buildings at column x."""
    hills = 5.0 + 3.0 * math.sin(x * 0.049) + 2.0 * math.sin(x * 0.131 + 1.3)
    height = hills
    # The quay: warehouses between columns 150 and 210.
    if 150 <= x < 210:
        block = (x - 150) // 12
        height = max(height, 9.0 + (block % 3) * 3.0)
    # Two cranes.
    for crane in (162, 194):
        if abs(x - crane) <= 1:
            height = max(height, 24.0)
        if crane - 1 <= x <= crane + 9:
            height = max(height, 23.0 if x > crane + 1 else height)
    # The lighthouse on its point.
    if 30 <= x <= 33:
        height = max(height, 20.0)
    return height


def land(x, y):
    lit = (x, y) in LIGHTS
    if lit:
        return (1.0, 0.85, 0.45)
    return (0.13, 0.12, 0.16) if x >= 150 and x < 210 else (0.16, 0.17, 0.20)


def lights():
    points = set()
    for x in range(152, 208, 4):
        points.add((x, HORIZON - 4 - (x // 4) % 3))
    points.add((31, HORIZON - 19))
    points.add((32, HORIZON - 19))
    return points


LIGHTS = lights()


def sea(x, y):
    depth = (y - HORIZON) / (HEIGHT - HORIZON)  # 0 at the horizon, 1 straight down
    mirror = HORIZON - (y - HORIZON) - 1
    reflected = sky(x, max(0, mirror))
    ripple = 0.5 + 0.5 * math.sin(x * 0.35 + y * 1.7) * math.sin(y * 0.9)
    colour = mix(reflected, (0.05, 0.12, 0.20), 0.35 + 0.55 * depth)
    return mix(colour, (1.0, 0.85, 0.6), 0.08 * ripple * (1.0 - depth))


def pixel(x, y):
    if y < HORIZON:
        if HORIZON - y <= skyline(x):
            return land(x, y)
        return sky(x, y)
    return sea(x, y)


def png(rows, width=WIDTH, height=HEIGHT):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def write_picture(root, name, width, height, colour):
    """Writes Resources/World/<name>.png from colour(x, y) -> (r, g, b) in 0..1, y from the top
    row down; shared by the panorama scripts."""
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            r, g, b = colour(x, y)
            row += bytes((round(r * 255), round(g * 255), round(b * 255), 255))
        rows.append(bytes(row))
    path = os.path.join(root, "World", name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png(rows, width, height))
    print("wrote " + path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "Resources"
    write_picture(root, "harbour_pano", WIDTH, HEIGHT, pixel)


if __name__ == "__main__":
    main()
