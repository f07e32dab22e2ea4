#!/usr/bin/env python3
"""Draws the program's icons and bitmaps from code, so the images rebuild identically.

Each picture is a list of shapes in unit coordinates (0..1), rasterised with 4x4
supersampling. Usage: make_images.py OUTPUT_DIR
"""
import math
import struct
import sys

SS = 4


# ---- shapes: each is (colour, inside(x, y) -> bool) -------------------------------------------
def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r_out, r_in):
    return lambda x, y: r_in * r_in <= (x - cx) ** 2 + (y - cy) ** 2 <= r_out * r_out


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(points):
    def inside(x, y):
        n = len(points)
        c = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


def line(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll)) if ll else 0.0
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def arc(cx, cy, r, w, a0, a1):
    """Ring segment from angle a0 to a1 (degrees, 0 = right, counter-clockwise on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if abs(d - r) > w / 2:
            return False
        a = math.degrees(math.atan2(cy - y, x - cx)) % 360
        lo, hi = a0 % 360, a1 % 360
        return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def rotate(shape, cx, cy, deg):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))
    return lambda x, y: shape(cx + (x - cx) * c + (y - cy) * s, cy - (x - cx) * s + (y - cy) * c)


# ---- rasteriser -------------------------------------------------------------------------------
def render(layers, w, h, background=None):
    """layers: list of (rgba, shape). Returns rows of (r, g, b, a) top-down."""
    px = []
    for j in range(h):
        row = []
        for i in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]  # premultiplied sums
            for sj in range(SS):
                for si in range(SS):
                    x = (i + (si + 0.5) / SS) / w
                    y = (j + (sj + 0.5) / SS) / h
                    r, g, b, a = background or (0, 0, 0, 0)
                    a /= 255.0
                    r, g, b = r * a, g * a, b * a
                    for rgba, shape in layers:
                        if shape(x, y):
                            sa = rgba[3] / 255.0
                            r = rgba[0] * sa + r * (1 - sa)
                            g = rgba[1] * sa + g * (1 - sa)
                            b = rgba[2] * sa + b * (1 - sa)
                            a = sa + a * (1 - sa)
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha > 0:
                col = tuple(int(round(acc[k] / n / alpha)) for k in range(3)) + (int(round(alpha * 255)),)
            else:
                col = (0, 0, 0, 0)
            row.append(col)
        px.append(row)
    return px


def write_ico(path, layers, sizes=(16, 32, 48)):
    images = []
    for s in sizes:
        px = render(layers, s, s)
        header = struct.pack('<IiiHHIIiiII', 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0)
        xor = b''.join(bytes((b, g, r, a)) for row in reversed(px) for (r, g, b, a) in row)
        mask_row = ((s + 31) // 32) * 4
        andmask = b''
        for row in reversed(px):
            bits = bytearray(mask_row)
            for i, (_, _, _, a) in enumerate(row):
                if a == 0:
                    bits[i // 8] |= 0x80 >> (i % 8)
            andmask += bytes(bits)
        images.append((s, header + xor + andmask))
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, 'wb') as f:
        f.write(out)


def write_bmp(path, layers, w, h, background):
    px = render(layers, w, h, background)
    stride = (w * 3 + 3) & ~3
    data = b''
    for row in reversed(px):
        line_ = b''.join(bytes((b, g, r)) for (r, g, b, _) in row)
        data += line_ + b'\0' * (stride - len(line_))
    header = struct.pack('<2sIHHI', b'BM', 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def load_pictures():
    """Every module in pictures/ adds ICONS {number: layers} and BITMAPS {number: (layers, w, h, bg)}."""
    import importlib.util
    import os
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    icons, bitmaps = {}, {}
    folder = os.path.join(here, 'pictures')
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.py') or name.startswith('_'):
            continue
        spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(folder, name))
        module = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(module)
        for number in getattr(module, 'ICONS', {}):
            if number in icons or number in bitmaps:
                raise SystemExit(f'{name}: resource {number} defined twice')
        icons.update(getattr(module, 'ICONS', {}))
        bitmaps.update(getattr(module, 'BITMAPS', {}))
    return icons, bitmaps


def listed_resources(header):
    """The numbered list in ResourceIds.h: {number: name} for the IDI_ and for the IDB_ lines."""
    import re
    icons, bitmaps = {}, {}
    with open(header) as f:
        for line in f:
            m = re.match(r'\s*#define\s+(ID([IB])_\w+)\s+(\d+)\s*$', line)
            if not m:
                continue
            name, kind, number = m.group(1), m.group(2), int(m.group(3))
            if number in icons or number in bitmaps:
                raise SystemExit(f'ResourceIds.h: {name} repeats number {number}')
            (icons if kind == 'I' else bitmaps)[number] = name
    return icons, bitmaps


def check_listed(icons, bitmaps, header):
    """Every drawn image is named in the list and every name is drawn, each of its own kind."""
    listed_icons, listed_bitmaps = listed_resources(header)
    faults = []
    for kind, drawn, listed in (('icon', icons, listed_icons), ('bitmap', bitmaps, listed_bitmaps)):
        for number in sorted(set(drawn) - set(listed)):
            faults.append(f'{kind} {number} is drawn but not listed in ResourceIds.h')
        for number in sorted(set(listed) - set(drawn)):
            faults.append(f'{listed[number]} ({number}) is listed in ResourceIds.h but no {kind} is drawn')
    if faults:
        raise SystemExit('\n'.join(faults))


def main():
    import os
    out = sys.argv[1]
    icons, bitmaps = load_pictures()
    check_listed(icons, bitmaps, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'ResourceIds.h'))
    rc = ['// Generated by make_images.py: every drawn icon and bitmap.']
    for number, layers in sorted(icons.items()):
        write_ico(f'{out}/icon{number}.ico', layers)
        rc.append(f'{number} ICON "icon{number}.ico"')
    for number, (layers, w, h, bg) in sorted(bitmaps.items()):
        write_bmp(f'{out}/bitmap{number}.bmp', layers, w, h, bg)
        rc.append(f'{number} BITMAP "bitmap{number}.bmp"')
    with open(f'{out}/images.rc', 'w') as f:
        f.write('\n'.join(rc) + '\n')


if __name__ == '__main__':
    main()
