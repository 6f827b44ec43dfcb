#!/usr/bin/env python3
"""Writes data/qelcolors/colorsys_grid.txt, reference values of the hexcone
colour model from Python's colorsys, for the colour conversion tests.

Lines "rgb R G B H S V" give colorsys.rgb_to_hsv of the channels (H in
degrees); lines "hsv H S V R G B" give colorsys.hsv_to_rgb scaled to 0..255
(unrounded)."""
import colorsys

steps = [0, 1, 37, 51, 102, 128, 153, 204, 254, 255]
with open("data/qelcolors/colorsys_grid.txt", "w") as out:
    for r in steps:
        for g in steps:
            for b in steps:
                h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                out.write("rgb %d %d %d %.17g %.17g %.17g\n" % (r, g, b, h * 360, s, v))
    for hd in range(0, 360, 7):
        for s in [0, 0.1, 0.25, 0.5, 0.8, 1]:
            for v in [0, 0.2, 0.5, 0.77, 1]:
                r, g, b = colorsys.hsv_to_rgb(hd / 360, s, v)
                out.write("hsv %d %.17g %.17g %.17g %.17g %.17g\n" % (hd, s, v, r * 255, g * 255, b * 255))
