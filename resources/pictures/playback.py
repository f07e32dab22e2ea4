"""Player screen: transport, queue, vote and state icons."""
from make_images import *  # noqa: F401,F403
from pictures._palette import *  # noqa: F401,F403

GREEN = (60, 200, 90, 255)
PANEL_BLUE = (0, 0, 192, 255)

# A small stroke font for the labels on the queue arrows, in a 0..1 cell.
STROKES = {
    'N': [(0, 1, 0, 0), (0, 0, 1, 1), (1, 1, 1, 0)],
    'O': [(0, 0, 1, 0), (1, 0, 1, 1), (1, 1, 0, 1), (0, 1, 0, 0)],
    'W': [(0, 0, 0.2, 1), (0.2, 1, 0.5, 0.4), (0.5, 0.4, 0.8, 1), (0.8, 1, 1, 0)],
    'E': [(1, 0, 0, 0), (0, 0, 0, 1), (0, 1, 1, 1), (0, 0.5, 0.8, 0.5)],
    'X': [(0, 0, 1, 1), (0, 1, 1, 0)],
    'T': [(0, 0, 1, 0), (0.5, 0, 0.5, 1)],
    'A': [(0, 1, 0.5, 0), (0.5, 0, 1, 1), (0.2, 0.6, 0.8, 0.6)],
    'L': [(0, 0, 0, 1), (0, 1, 1, 1)],
}


def label(text, x0, y0, x1, y1, w=0.06):
    """The text in strokes, spread over the box (x0, y0)-(x1, y1)."""
    n = len(text)
    gap = 0.25
    cw = (x1 - x0) / (n + gap * (n - 1))
    parts = []
    for k, ch in enumerate(text):
        cx = x0 + k * cw * (1 + gap)
        for (ax, ay, bx, by) in STROKES[ch]:
            parts.append(line(cx + ax * cw, y0 + ay * (y1 - y0), cx + bx * cw, y0 + by * (y1 - y0), w))
    return union(*parts)


def play(colour=WHITE):
    return [(colour, polygon([(0.3, 0.2), (0.8, 0.5), (0.3, 0.8)]))]


def skip(forward):
    tri = [(0.22, 0.22), (0.62, 0.5), (0.22, 0.78)]
    tri2 = [(x + 0.22, y) for x, y in tri]
    bar = rect(0.74, 0.22, 0.82, 0.78)
    shapes = union(polygon(tri), polygon(tri2), bar) if forward else None
    if forward:
        return [(WHITE, shapes)]
    mirror = lambda pts: [(1 - x, y) for x, y in pts]  # noqa: E731
    return [(WHITE, union(polygon(mirror(tri)), polygon(mirror(tri2)), rect(0.18, 0.22, 0.26, 0.78)))]


def stop(colour=WHITE):
    return [(colour, rrect(0.26, 0.26, 0.74, 0.74, 0.04))]


def pause(colour=WHITE):
    return [(colour, union(rrect(0.26, 0.22, 0.44, 0.78, 0.03), rrect(0.56, 0.22, 0.74, 0.78, 0.03)))]


def arrow_with(text):
    return [(GREEN, polygon([(0.12, 0.18), (0.58, 0.18), (0.58, 0.06), (0.9, 0.32), (0.58, 0.58), (0.58, 0.46),
                             (0.12, 0.46)])),
            (WHITE, label(text, 0.1, 0.64, 0.9, 0.9))]


def cross(colour=RED, top=0.2, bottom=0.8):
    return union(line(0.22, top, 0.78, bottom, 0.14), line(0.22, bottom, 0.78, top, 0.14))


def thumb(up):
    hand = union(rrect(0.36, 0.44, 0.78, 0.86, 0.08), rrect(0.14, 0.46, 0.3, 0.86, 0.03),
                 polygon([(0.36, 0.5), (0.5, 0.14), (0.6, 0.14), (0.6, 0.46)]))
    if not up:
        hand = rotate(hand, 0.5, 0.5, 180)
    return [((110, 230, 120, 255) if up else (240, 110, 90, 255), hand)]


ICONS = {
    201: play(),
    202: skip(True),
    203: skip(False),
    204: stop(),
    205: pause(),
    209: arrow_with('NOW'),
    210: arrow_with('NEXT'),
    212: [(LIGHT, union(rect(0.28, 0.3, 0.72, 0.86), rect(0.2, 0.2, 0.8, 0.27), rect(0.42, 0.12, 0.58, 0.2))),
          (DARK, union(*[rect(x, 0.38, x + 0.05, 0.78) for x in (0.36, 0.475, 0.59)]))],
    215: [(RED, cross())],
    # The time panel's state images, drawn on its white box.
    220: stop(PANEL_BLUE),
    221: play(PANEL_BLUE),
    222: pause(PANEL_BLUE),
    226: thumb(True),
    227: thumb(False),
    228: [(WHITE, rrect(0.24, 0.14, 0.76, 0.88, 0.04)),
          (DARK, union(*[rect(0.32, y, 0.68, y + 0.04) for y in (0.32, 0.46, 0.6, 0.74)])),
          (AMBER, rect(0.24, 0.14, 0.76, 0.22))],
    235: [(WHITE, union(arc(0.5, 0.5, 0.28, 0.1, 30, 330))),
          (WHITE, polygon([(0.66, 0.2), (0.9, 0.3), (0.7, 0.46)]))],
    238: [(RED, cross(top=0.08, bottom=0.56)), (WHITE, label('ALL', 0.18, 0.66, 0.82, 0.92))],
}
