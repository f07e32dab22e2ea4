#!/usr/bin/env python3
"""Draws Stayawake's icon: a car display that stays lit, with an amber power sign that never
switches off. Usage: draw_icon.py RESOURCES_DIR OUTPUT.ico (RESOURCES_DIR holds the shared
rasteriser, make_images.py)."""
import sys

sys.path.insert(0, sys.argv[1])
from make_images import arc, circle, line, minus, rect, rrect, union, write_ico  # noqa: E402

FRAME = (40, 44, 56, 255)
SCREEN = (0, 0, 192, 255)
GLOW = (70, 110, 235, 255)
AMBER = (255, 190, 40, 255)
WHITE = (255, 255, 255, 255)

LAYERS = [
    (FRAME, rrect(0.04, 0.10, 0.96, 0.80, 0.08)),                      # display housing
    (FRAME, union(rect(0.42, 0.78, 0.58, 0.88), rrect(0.26, 0.86, 0.74, 0.94, 0.03))),  # mount
    (SCREEN, rrect(0.10, 0.16, 0.90, 0.74, 0.04)),                     # lit screen
    (GLOW, minus(circle(0.50, 0.45, 0.25), circle(0.50, 0.45, 0.21))),  # halo: always on
    (AMBER, arc(0.50, 0.47, 0.15, 0.07, 120, 420)),                    # power sign ring, open at the top
    (AMBER, line(0.50, 0.24, 0.50, 0.44, 0.07)),                       # power sign bar
    (WHITE, circle(0.84, 0.22, 0.03)),                                 # power lamp
]

if __name__ == '__main__':
    write_ico(sys.argv[2], LAYERS)
