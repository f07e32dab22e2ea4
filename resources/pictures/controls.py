"""Touch controls: the built-in button skins (bitmaps 9001..9003) and the keyboard's caret keys."""
from make_images import *  # noqa: F401,F403
from pictures._palette import *  # noqa: F401,F403

BEZEL = (10, 16, 40, 255)  # the gap round a key, seen in its rounded corners
SKIN = 36                  # pixels; the canvas keeps the 18-pixel corners of the tile
EDGE = 3 / SKIN            # bevel width


def opaque(rgb):
    return tuple(rgb) + (255,)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def bevel_tile(top, left, bottom, right, inside, centre=None):
    """A square key with a mitred bevel and slightly rounded corners.

    The canvas stretches the tile's middle row and column and fills its inside with the colour
    just above and left of the centre, so the bevel must be straight along the edges and the
    inside flat there."""
    body = rrect(0.0, 0.0, 1.0, 1.0, 0.11)
    e = EDGE
    layers = [(BEZEL, rect(0, 0, 1, 1))]
    layers.append((opaque(top), both(body, polygon([(0, 0), (1, 0), (1 - e, e), (e, e)]))))
    layers.append((opaque(left), both(body, polygon([(0, 0), (e, e), (e, 1 - e), (0, 1)]))))
    layers.append((opaque(bottom), both(body, polygon([(0, 1), (e, 1 - e), (1 - e, 1 - e), (1, 1)]))))
    layers.append((opaque(right), both(body, polygon([(1, 0), (1, 1), (1 - e, 1 - e), (1 - e, e)]))))
    layers.append((opaque(inside), rect(e, e, 1 - e, 1 - e)))
    # a fine line just inside the bevel gives the key a crisp, moulded edge
    layers.append(((0, 0, 0, 40), minus(rect(e, e, 1 - e, 1 - e), rect(e + 1 / SKIN, e + 1 / SKIN,
                                                                        1 - e - 1 / SKIN, 1 - e - 1 / SKIN))))
    if centre:
        layers.append((opaque(centre), rect(0.25, 0.25, 0.75, 0.75)))
    return layers


IDLE = bevel_tile(top=(15, 32, 60), left=(22, 36, 80), bottom=(143, 180, 228), right=(94, 135, 188),
                  inside=(65, 102, 150))
PRESSED = bevel_tile(top=(143, 180, 228), left=(94, 135, 188), bottom=(15, 32, 60), right=(22, 36, 80),
                     inside=(85, 122, 170), centre=(99, 121, 173))
DISABLED = bevel_tile(top=(183, 185, 188), left=(159, 164, 168), bottom=(109, 114, 119), right=(115, 121, 126),
                      inside=(152, 157, 162))


def caret(pointing_left):
    """Keyboard caret keys: a bold arrow with a short shaft."""
    if pointing_left:
        head = polygon([(0.14, 0.5), (0.5, 0.18), (0.5, 0.82)])
        shaft = rect(0.46, 0.4, 0.86, 0.6)
    else:
        head = polygon([(0.86, 0.5), (0.5, 0.18), (0.5, 0.82)])
        shaft = rect(0.14, 0.4, 0.54, 0.6)
    return [(WHITE, union(head, shaft))]


ICONS = {
    236: caret(True),
    237: caret(False),
}

BITMAPS = {
    9001: (IDLE, SKIN, SKIN, BEZEL),
    9002: (PRESSED, SKIN, SKIN, BEZEL),
    9003: (DISABLED, SKIN, SKIN, BEZEL),
}
