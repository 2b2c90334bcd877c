#!/usr/bin/env python3
"""Writes the sky around the dive, Resources/World/dive_pano.png: an equirectangular picture
(512 x 256, RGBA, 8 bits a channel; u runs with the bearing, v from straight down at the bottom
row to straight up at the top) of a late-afternoon sky over a wide country, in the colours of
the game's own ground: a warm haze at the horizon turning to a dusk blue overhead, long thin
cloud bands, a low sun at u 0.5088, v 0.5488 (8.784 degrees up, where the game puts the sun),
and a ring of far hills in hazed grass and rock colours above a pale sea line.

Deterministic: every pixel is a function of its position only (no randomness), rounded to
whole channel values; a second run writes the same bytes (zlib level 9, no time stamps).

Usage: python3 tools/make_dive_pano.py [resource-root]   (default: Resources/)
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_harbour_pano import write_picture  # noqa: E402  (the shared PNG writer)

WIDTH = 512
HEIGHT = 256
SUN_U = 0.5088
SUN_V = 0.5488
SUN_RADIUS = 0.012  # in v units (about 2 degrees across)

# The game's palette (sRGB bytes / 255): the terrain's grass, rock and water, and the dive haze.
GRASS = (185 / 255, 204 / 255, 110 / 255)
ROCK = (203 / 255, 190 / 255, 167 / 255)
WATER = (136 / 255, 203 / 255, 208 / 255)
HAZE = (0.78, 0.68, 0.58)
ZENITH = (0.20, 0.27, 0.46)
HIGH = (0.52, 0.56, 0.66)
HORIZON = (0.93, 0.74, 0.55)
SUN = (1.0, 0.93, 0.74)
GLOW = (1.0, 0.80, 0.52)


def lerp(a, b, t):
    t = min(1.0, max(0.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def angular(u, v):
    """Distance to the sun in v units, wrapping across the seam."""
    du = abs(u - SUN_U)
    du = min(du, 1.0 - du) * 2.0  # u spans twice the angle v does
    return math.hypot(du * math.cos((v - 0.5) * math.pi), v - SUN_V)


def hills(u):
    """Height of the far hills above the horizon, in v units."""
    a = u * 2.0 * math.pi
    return (0.010 + 0.006 * math.sin(3.0 * a + 0.4) + 0.004 * math.sin(7.0 * a + 1.9) +
            0.002 * math.sin(17.0 * a + 0.7))


def sky(u, v):
    up = (v - 0.5) * 2.0  # 0 at the horizon, 1 straight up
    colour = lerp(HORIZON, HIGH, up * 3.0)
    colour = lerp(colour, ZENITH, (up - 0.33) * 1.5)
    # Long thin clouds, warm underneath, thinning overhead.
    band = math.sin(u * 2.0 * math.pi * 5.0 + up * 9.0) * math.sin(up * 37.0 + u * 2.0 * math.pi * 2.0)
    cloud = max(0.0, band - 0.55) * 2.2 * max(0.0, 1.0 - up * 1.6)
    colour = lerp(colour, (0.98, 0.86, 0.74), cloud * 0.5)
    d = angular(u, v)
    if d < SUN_RADIUS:
        return SUN
    glow = 0.65 * math.exp(-d / 0.05) + 0.25 * math.exp(-d / 0.18)
    return lerp(colour, GLOW, glow)


def ground(u, v):
    below = (0.5 - v) * 2.0  # 0 at the horizon, 1 straight down
    hill = hills(u)
    if v >= 0.5:
        # Far hills: hazed grass with rock on the crests.
        crest = (v - 0.5) / max(hill, 1e-6)
        colour = lerp(GRASS, ROCK, crest * 1.2)
        return lerp(colour, HAZE, 0.62 - 0.1 * (1.0 - crest))
    # A pale sea line, then the plain fading toward the haze straight down.
    if below < 0.02:
        return lerp(WATER, HAZE, 0.45)
    colour = lerp(GRASS, ROCK, 0.5 + 0.5 * math.sin(u * 2.0 * math.pi * 9.0) * 0.4)
    return lerp(lerp(colour, (0.36, 0.40, 0.30), below), HAZE, 0.35 * (1.0 - below))


def pixel(x, row):
    u = (x + 0.5) / WIDTH
    v = 1.0 - (row + 0.5) / HEIGHT  # PNG rows run top down
    if v >= 0.5 + hills(u) or (v >= 0.5 and angular(u, v) < SUN_RADIUS):
        return sky(u, v)
    return ground(u, v)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "Resources"
    write_picture(root, "dive_pano", WIDTH, HEIGHT, pixel)


if __name__ == "__main__":
    main()
