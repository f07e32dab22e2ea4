"""Library screens and settings: queue arrows, browsing levels, folder actions, power."""
from make_images import *  # noqa: F401,F403
from pictures._palette import *  # noqa: F401,F403

from pictures.playback import GREEN, STROKES, arrow_with  # noqa: E402

SKIN_TONE = (240, 200, 160, 255)
FOLDER = (240, 190, 70, 255)
FOLDER_DARK = (200, 140, 40, 255)

# The labels of the queue arrows need two more capitals than the player's.
STROKES.setdefault('Q', [(0, 0, 1, 0), (1, 0, 1, 1), (1, 1, 0, 1), (0, 1, 0, 0), (0.6, 0.7, 1.1, 1.15)])
STROKES.setdefault('U', [(0, 0, 0, 1), (0, 1, 1, 1), (1, 1, 1, 0)])


def keyboard_key():
    """Icon 111: a keycap seen from the front, with a letter on it."""
    return [(LIGHT, rrect(0.1, 0.22, 0.9, 0.82, 0.08)),
            (DARK, rrect(0.18, 0.28, 0.82, 0.7, 0.06)),
            (WHITE, union(line(0.36, 0.62, 0.5, 0.34, 0.07), line(0.5, 0.34, 0.64, 0.62, 0.07),
                          line(0.42, 0.52, 0.58, 0.52, 0.06)))]


def persons():
    """Icon 213: two persons, one behind the other."""
    back = union(circle(0.64, 0.3, 0.13), rrect(0.44, 0.46, 0.86, 0.82, 0.12))
    front = union(circle(0.38, 0.38, 0.14), rrect(0.16, 0.55, 0.62, 0.9, 0.12))
    return [(LIGHT, back), (SKIN_TONE, front)]


def power():
    """Icon 214: a red power symbol."""
    return [(RED, union(arc(0.5, 0.54, 0.3, 0.1, 120, 60), line(0.5, 0.14, 0.5, 0.5, 0.1)))]


def folder(extra):
    body = union(rrect(0.08, 0.3, 0.92, 0.84, 0.04), rrect(0.08, 0.22, 0.42, 0.36, 0.03))
    return [(FOLDER_DARK, body), (FOLDER, rrect(0.08, 0.38, 0.92, 0.84, 0.04))] + extra


def magnifier():
    return [(DARK, ring(0.58, 0.58, 0.2, 0.13)), (DARK, line(0.72, 0.72, 0.9, 0.9, 0.09))]


def circling_arrows():
    return [(DARK, union(arc(0.5, 0.6, 0.2, 0.07, 20, 160), arc(0.5, 0.6, 0.2, 0.07, 200, 340),
                         polygon([(0.66, 0.46), (0.78, 0.58), (0.62, 0.6)]),
                         polygon([(0.34, 0.74), (0.22, 0.62), (0.38, 0.6)])))]


def file_arrow():
    doc = [(WHITE, polygon([(0.5, 0.44), (0.74, 0.44), (0.84, 0.54), (0.84, 0.8), (0.5, 0.8)])),
           (DARK, union(*[rect(0.55, y, 0.78, y + 0.03) for y in (0.56, 0.64, 0.72)]))]
    arrow = [(GREEN, polygon([(0.14, 0.56), (0.3, 0.56), (0.3, 0.48), (0.46, 0.62), (0.3, 0.76), (0.3, 0.68),
                              (0.14, 0.68)]))]
    return doc + arrow


ICONS = {
    111: keyboard_key(),
    211: arrow_with('QUEUE'),
    213: persons(),
    214: power(),
    231: folder(magnifier()),
    233: folder(circling_arrows()),
    234: folder(file_arrow()),
    251: arrow_with('ALL'),
}
