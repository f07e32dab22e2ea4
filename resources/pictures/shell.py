"""Main window: the screen buttons' icons, attenuation, the product logo."""
from make_images import *  # noqa: F401,F403
from pictures._palette import *  # noqa: F401,F403

def note():
    return [(WHITE, union(circle(0.32, 0.74, 0.13), rect(0.40, 0.18, 0.47, 0.74),
                          polygon([(0.40, 0.16), (0.78, 0.28), (0.78, 0.42), (0.47, 0.32)])))]


def speaker(muted):
    body = union(rect(0.14, 0.38, 0.30, 0.62), polygon([(0.28, 0.38), (0.52, 0.18), (0.52, 0.82), (0.28, 0.62)]))
    layers = [(WHITE, body)]
    if muted:
        layers.append((RED, union(line(0.60, 0.36, 0.86, 0.64, 0.08), line(0.60, 0.64, 0.86, 0.36, 0.08))))
    else:
        layers.append((WHITE, union(arc(0.52, 0.5, 0.16, 0.06, -45, 45), arc(0.52, 0.5, 0.30, 0.06, -45, 45))))
    return layers


ICONS = {
    101: note(),  # player
    102: [(WHITE, union(*[rrect(0.16, y, 0.84, y + 0.1, 0.03) for y in (0.2, 0.42, 0.64)])),
          (AMBER, polygon([(0.62, 0.62), (0.86, 0.74), (0.62, 0.86)]))],  # playlists
    103: [(WHITE, union(*[rrect(0.36, y, 0.86, y + 0.09, 0.03) for y in (0.2, 0.45, 0.7)])),
          (AMBER, union(line(0.22, 0.18, 0.22, 0.8, 0.08), polygon([(0.12, 0.7), (0.32, 0.7), (0.22, 0.86)])))],  # sorted
    104: [(WHITE, union(ring(0.42, 0.42, 0.25, 0.16), line(0.6, 0.6, 0.84, 0.84, 0.12)))],  # search
    105: [(WHITE, union(rrect(0.12, 0.36, 0.88, 0.82, 0.06), line(0.3, 0.34, 0.74, 0.12, 0.05))),
          (DARK, circle(0.34, 0.59, 0.13)), (AMBER, rect(0.56, 0.48, 0.78, 0.54)),
          (AMBER, rect(0.56, 0.62, 0.78, 0.68))],  # tuner
    106: [(WHITE, minus(rrect(0.1, 0.22, 0.9, 0.78, 0.05),
                        union(*[rect(x, y, x + 0.07, y + 0.07) for x in (0.15, 0.78) for y in (0.28, 0.46, 0.64)]))),
          (DARK, polygon([(0.42, 0.36), (0.62, 0.5), (0.42, 0.64)]))],  # video
    107: [(WHITE, minus(union(circle(0.5, 0.5, 0.27),
                              *[rotate(rect(0.44, 0.12, 0.56, 0.3), 0.5, 0.5, a) for a in range(0, 360, 45)]),
                        circle(0.5, 0.5, 0.11)))],  # settings
    109: speaker(False),
    110: speaker(True),
}


def logo():
    """Bitmap 3003: the product logo, 122 x 24."""
    letters = []
    # a wave and a note on the left, a bar of equaliser blocks on the right
    letters.append(((255, 255, 255, 255), union(circle(0.06, 0.72, 0.05), rect(0.09, 0.18, 0.105, 0.72))))
    for k, hgt in enumerate((0.5, 0.8, 0.35, 0.65, 0.9, 0.45, 0.7, 0.3)):
        x0 = 0.16 + k * 0.1
        letters.append((AMBER if k % 2 else LIGHT, rect(x0, 0.9 - hgt * 0.75, x0 + 0.07, 0.9)))
    return letters


BITMAPS = {
    3003: (logo(), 122, 24, (0, 0, 192, 255)),
}


def help_icon():
    """Icon 229: a question mark in a round badge, for the help window."""
    return [((40, 110, 220, 255), circle(0.5, 0.5, 0.46)),
            (WHITE, union(arc(0.5, 0.37, 0.16, 0.09, -60, 180), line(0.61, 0.47, 0.5, 0.56, 0.09),
                          line(0.5, 0.56, 0.5, 0.64, 0.09), circle(0.5, 0.78, 0.06)))]


ICONS[229] = help_icon()
