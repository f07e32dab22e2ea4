"""Tuner screen: seek and step arrows, preset buttons, signal strength, traffic announcement."""
from make_images import *  # noqa: F401,F403
from pictures._palette import *  # noqa: F401,F403

GREEN = (80, 220, 110, 255)
DIM = (90, 110, 160, 255)


def triangle(x0, x1, cy, half, right):
    tip, base = (x1, x0) if right else (x0, x1)
    return polygon([(base, cy - half), (tip, cy), (base, cy + half)])


def seek(right):
    """Two arrows against a bar: run to the next station."""
    if right:
        shapes = [triangle(0.14, 0.46, 0.5, 0.26, True), triangle(0.44, 0.76, 0.5, 0.26, True), rect(0.76, 0.24, 0.86, 0.76)]
    else:
        shapes = [triangle(0.54, 0.86, 0.5, 0.26, False), triangle(0.24, 0.56, 0.5, 0.26, False), rect(0.14, 0.24, 0.24, 0.76)]
    return [(WHITE, union(*shapes))]


def step(right):
    """One small arrow: one channel."""
    return [(WHITE, triangle(0.3, 0.7, 0.5, 0.24, right))]


def plus():
    """Add the station to the presets: a plus on a preset card."""
    return [(LIGHT, rrect(0.12, 0.22, 0.78, 0.78, 0.06)),
            (DARK, union(*[rect(0.22, y, 0.62, y + 0.06) for y in (0.36, 0.5, 0.64)])),
            (AMBER, union(rect(0.62, 0.50, 0.92, 0.62), rect(0.71, 0.41, 0.83, 0.71)))]


def move(up):
    """Move the selected preset one place."""
    if up:
        arrow = polygon([(0.5, 0.14), (0.8, 0.48), (0.6, 0.48), (0.6, 0.86), (0.4, 0.86), (0.4, 0.48), (0.2, 0.48)])
    else:
        arrow = polygon([(0.5, 0.86), (0.8, 0.52), (0.6, 0.52), (0.6, 0.14), (0.4, 0.14), (0.4, 0.52), (0.2, 0.52)])
    return [(WHITE, arrow)]


def signal(level):
    """Signal strength 0 to 5: five rising bars beside an antenna, on the white frequency box.
    The image is shown twice as wide as high, so the bars are drawn narrow."""
    layers = [(BLUE_BG, union(line(0.12, 0.2, 0.12, 0.86, 0.05), polygon([(0.03, 0.18), (0.21, 0.18), (0.12, 0.38)])))]
    for k in range(5):
        x0 = 0.3 + k * 0.14
        top = 0.74 - k * 0.14
        layers.append((GREEN if k < level else DIM, rect(x0, top, x0 + 0.09, 0.86)))
    if level == 0:
        layers.append((RED, union(line(0.3, 0.3, 0.9, 0.86, 0.06), line(0.3, 0.86, 0.9, 0.3, 0.06))))
    return layers


def radio():
    """A radio set, for the button without a function."""
    return [(WHITE, rrect(0.1, 0.3, 0.9, 0.82, 0.06)), (WHITE, line(0.3, 0.3, 0.72, 0.12, 0.04)),
            (DARK, circle(0.32, 0.56, 0.14)), (DARK, rect(0.54, 0.44, 0.8, 0.5)), (DARK, rect(0.54, 0.6, 0.8, 0.66))]


def traffic():
    """Traffic announcement: a warning triangle with a car."""
    return [(AMBER, polygon([(0.5, 0.06), (0.95, 0.9), (0.05, 0.9)])),
            (DARK, union(rrect(0.28, 0.52, 0.72, 0.72, 0.05), polygon([(0.34, 0.52), (0.42, 0.38), (0.58, 0.38), (0.66, 0.52)]))),
            (AMBER, union(circle(0.36, 0.72, 0.05), circle(0.64, 0.72, 0.05)))]


ICONS = {
    239: seek(True),
    240: seek(False),
    241: step(True),
    242: step(False),
    243: move(True),
    244: move(False),
    252: radio(),
    253: traffic(),
}
ICONS.update({245 + level: signal(level) for level in range(6)})
