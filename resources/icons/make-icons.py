#!/usr/bin/env python3
"""Writes the teach window's icon set: one SVG per image of each image list, and index.txt.

Every icon is drawn on a 48 x 48 grid with the same stroke width and palette, so that the set
reads as one at every button size. Run it from anywhere; it writes beside itself:
    python3 resources/icons/make-icons.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

INK = "#23374d"      # outlines
FILL = "#cfe0f0"     # surfaces
ACCENT = "#e8820c"   # the thing the button is about
GO = "#2e8b3a"       # start, accept
STOP = "#d32f2f"     # stop, delete
PAPER = "#ffffff"
SW = 3.5             # the one stroke width

FONT = 'font-family="DejaVu Sans, Arial, sans-serif" font-weight="bold"'


def attrs(stroke=INK, fill="none", width=SW, dash=None, extra=""):
    a = f'stroke="{stroke}" fill="{fill}" stroke-width="{width}"'
    if dash:
        a += f' stroke-dasharray="{dash}"'
    return a + (" " + extra if extra else "")


def line(x1, y1, x2, y2, **k):
    return f'<line x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}" {attrs(**k)}/>'


def poly(points, closed=False, **k):
    pts = " ".join(f"{x},{y}" for x, y in points)
    tag = "polygon" if closed else "polyline"
    return f'<{tag} points="{pts}" {attrs(**k)}/>'


def rect(x, y, w, h, r=0, **k):
    return f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" {attrs(**k)}/>'


def circle(cx, cy, r, **k):
    return f'<circle cx="{cx}" cy="{cy}" r="{r}" {attrs(**k)}/>'


def ellipse(cx, cy, rx, ry, **k):
    return f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="{ry}" {attrs(**k)}/>'


def path(d, **k):
    return f'<path d="{d}" {attrs(**k)}/>'


def text(x, y, s, size=16, color=INK, anchor="middle"):
    return (f'<text x="{x}" y="{y}" font-size="{size}" {FONT} fill="{color}" '
            f'text-anchor="{anchor}">{s}</text>')


def dot(x, y, r=3, color=ACCENT):
    return circle(x, y, r, stroke="none", fill=color, width=0)


def arrow(x1, y1, x2, y2, color=INK, head=6, width=SW):
    """A straight arrow from (x1, y1) to (x2, y2) with a filled head."""
    import math
    a = math.atan2(y2 - y1, x2 - x1)
    bx, by = x2 - head * math.cos(a), y2 - head * math.sin(a)
    lx, ly = bx + head * 0.6 * math.sin(a), by - head * 0.6 * math.cos(a)
    rx, ry = bx - head * 0.6 * math.sin(a), by + head * 0.6 * math.cos(a)
    return (line(x1, y1, round(bx, 1), round(by, 1), stroke=color, width=width)
            + poly([(x2, y2), (round(lx, 1), round(ly, 1)), (round(rx, 1), round(ry, 1))],
                   closed=True, stroke=color, fill=color, width=1))


def double_arrow(x1, y1, x2, y2, color=INK, head=6):
    mx, my = (x1 + x2) / 2, (y1 + y2) / 2
    return arrow(mx, my, x1, y1, color, head) + arrow(mx, my, x2, y2, color, head)


# --- Recurring pictures


def sheet(x=10, y=6, w=26, h=36, fill=PAPER, lines=True):
    fold = 8
    s = poly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)],
             closed=True, fill=fill)
    s += poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], width=2)
    if lines:
        for i in range(3):
            yy = y + 15 + i * 7
            s += line(x + 5, yy, x + w - 5, yy, width=2)
    return s


def play(cx, cy, size, color=GO):
    h = size
    return poly([(cx - h * 0.45, cy - h * 0.55), (cx + h * 0.6, cy), (cx - h * 0.45, cy + h * 0.55)],
                closed=True, fill=color, stroke=color, extra='stroke-linejoin="round"')


def folder(open_=False):
    s = path("M5 14 h13 l4 4 h20 v22 h-37 z", fill=FILL, extra='stroke-linejoin="round"')
    if open_:
        s += path("M5 40 l7 -16 h33 l-7 16 z", fill=PAPER, extra='stroke-linejoin="round"')
    return s


def floppy(x=7, y=7, s=34):
    out = path(f"M{x} {y} h{s-7} l7 7 v{s-7} h-{s} z", fill=FILL, extra='stroke-linejoin="round"')
    out += rect(x + 7, y, s - 16, 10, fill=PAPER, width=2)
    out += rect(x + 6, y + s - 14, s - 12, 14, fill=PAPER, width=2)
    return out


def pencil(x, y, length=22, color=ACCENT):
    """A pencil from (x, y) (its point) up to the right."""
    import math
    d = length / math.sqrt(2)
    ex, ey = x + d, y - d
    return (line(x + 4, y - 4, ex, ey, stroke=color, width=7)
            + poly([(x, y), (x + 2, y - 7), (x + 7, y - 2)], closed=True, fill=INK, stroke=INK,
                   width=1))


def axes(ox=12, oy=36, length=26, color=INK, accent_origin=False):
    s = arrow(ox, oy, ox + length, oy, color) + arrow(ox, oy, ox, oy - length, color)
    s += arrow(ox, oy, ox + length * 0.55, oy - length * 0.55, color)
    if accent_origin:
        s += dot(ox, oy, 4)
    return s


def probe(x=24, top=4, stem=26, ball=5, color=INK, ball_color=ACCENT):
    s = rect(x - 6, top, 12, 9, r=2, fill=FILL)
    s += line(x, top + 9, x, top + 9 + stem, stroke=color)
    s += circle(x, top + 9 + stem + ball, ball, fill=ball_color, stroke=color, width=2)
    return s


def magnifier(cx=20, cy=20, r=11, inner=""):
    s = circle(cx, cy, r, fill=PAPER)
    s += line(cx + r * 0.7, cy + r * 0.7, cx + r * 0.7 + 11, cy + r * 0.7 + 11, width=6,
              extra='stroke-linecap="round"')
    return s + inner


def cylinder(cx=24, top=10, bottom=38, rx=12, ry=4, fill=FILL):
    s = path(f"M{cx-rx} {top} v{bottom-top} a{rx} {ry} 0 0 0 {2*rx} 0 v-{bottom-top}", fill=fill)
    s += ellipse(cx, top, rx, ry, fill=PAPER)
    return s


def cube(ox=10, oy=18, size=22, depth=8, faces=None, mirror=False, dashed_hidden=True,
         wire=False):
    """A cabinet cube: front square at (ox, oy), the back face shifted by depth up and right
    (left when mirrored). faces: name -> fill for the faces to colour."""
    faces = faces or {}
    d = -depth if mirror else depth
    F = [(ox, oy), (ox + size, oy), (ox + size, oy + size), (ox, oy + size)]
    B = [(x + d, y - depth) for x, y in F]
    quads = {
        "front": F,
        "rear": B,
        "top": [F[0], F[1], B[1], B[0]],
        "bottom": [F[3], F[2], B[2], B[3]],
        "right": [F[1], B[1], B[2], F[2]],
        "left": [F[0], B[0], B[3], F[3]],
    }
    hidden = {"rear", "bottom", "right" if mirror else "left"}
    # A coloured hidden face shows through the visible ones (an x-ray look).
    see_through = wire or any(name in hidden for name in faces)
    out = ""
    # Hidden faces first, then the visible ones over them.
    for name in ["rear", "bottom", "left", "right", "top", "front"]:
        if name in faces and name in hidden:
            out += poly(quads[name], closed=True, fill=faces[name], stroke="none", width=0,
                        extra='fill-opacity="0.9"')
    if dashed_hidden:
        hb = B[3]
        out += line(hb[0], hb[1], B[0][0], B[0][1], dash="3 3", width=2)
        out += line(hb[0], hb[1], B[2][0], B[2][1], dash="3 3", width=2)
        out += line(hb[0], hb[1], F[3][0], F[3][1], dash="3 3", width=2)
    for name in ["top", "right", "left", "front"]:
        if name in hidden:
            continue
        face_fill = faces.get(name, "none" if see_through else PAPER)
        out += poly(quads[name], closed=True, fill=face_fill, extra='stroke-linejoin="round"')
    return out


def gdt_frame(inner):
    return rect(4, 8, 40, 32, r=3, fill=PAPER) + inner


def window(x=6, y=8, w=36, h=30, fill=PAPER):
    return rect(x, y, w, h, r=2, fill=fill) + rect(x, y, w, 7, r=2, fill=INK, stroke=INK, width=1)


def red_x(cx, cy, r=7):
    return (circle(cx, cy, r + 2, fill=STOP, stroke=PAPER, width=2)
            + line(cx - r / 2, cy - r / 2, cx + r / 2, cy + r / 2, stroke=PAPER, width=3)
            + line(cx - r / 2, cy + r / 2, cx + r / 2, cy - r / 2, stroke=PAPER, width=3))


def circular_arrow(cx=24, cy=24, r=14, color=INK, start=40, end=320, head=7):
    import math
    a0, a1 = math.radians(start), math.radians(end)
    x0, y0 = cx + r * math.cos(a0), cy - r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy - r * math.sin(a1)
    large = 1 if (end - start) % 360 > 180 else 0
    s = path(f"M{x0:.1f} {y0:.1f} A{r} {r} 0 {large} 0 {x1:.1f} {y1:.1f}", stroke=color)
    # Head tangent to the circle at the end, pointing along the sweep.
    tx, ty = math.sin(a1), math.cos(a1)
    s += poly([(round(x1 + tx * head, 1), round(y1 + ty * head, 1)),
               (round(x1 - ty * head * 0.7, 1), round(y1 + tx * head * 0.7, 1)),
               (round(x1 + ty * head * 0.7, 1), round(y1 - tx * head * 0.7, 1))],
              closed=True, fill=color, stroke=color, width=1)
    return s


# --- The lists

SIDEBAR = {
    0: play(24, 24, 26),
    1: circular_arrow(24, 24, 16, start=60, end=340) + play(25, 24, 14),
    2: sheet() + circle(36, 36, 9, fill=ACCENT, stroke=ACCENT)
    + line(36, 31, 36, 41, stroke=PAPER) + line(31, 36, 41, 36, stroke=PAPER),
    3: folder(open_=True),
    4: floppy(),
    5: line(24, 6, 24, 18) + line(24, 30, 24, 42) + line(6, 24, 18, 24) + line(30, 24, 42, 24)
    + dot(24, 24, 5),
    6: line(8, 38, 40, 10, stroke=ACCENT, width=4) + dot(8, 38, 4, INK) + dot(40, 10, 4, INK),
    7: circle(24, 24, 16, stroke=ACCENT, width=4) + line(20, 24, 28, 24) + line(24, 20, 24, 28),
    8: poly([(4, 34), (16, 14), (44, 14), (32, 34)], closed=True, fill=ACCENT,
            extra='stroke-linejoin="round"'),
    9: path("M24 6 L8 36 M24 6 L40 36", stroke=INK) + ellipse(24, 36, 16, 5, fill=ACCENT),
    10: cylinder(fill=ACCENT),
    11: line(10, 8, 10, 40, width=5) + line(38, 8, 38, 40, width=5)
    + double_arrow(13, 24, 35, 24, color=ACCENT),
    12: circle(24, 24, 17, fill=ACCENT) + ellipse(24, 24, 17, 6, width=2),
    13: ellipse(24, 24, 19, 11, stroke=ACCENT, width=4) + line(24, 18, 24, 30, width=2)
    + line(16, 24, 32, 24, width=2),
    14: poly([(4, 24), (14, 8), (44, 8), (34, 24)], closed=True, fill=FILL)
    + poly([(4, 42), (14, 26), (44, 26), (34, 42)], closed=True, fill=ACCENT)
    + double_arrow(24, 13, 24, 37, color=INK, head=5),
    15: circle(24, 24, 15, dash="4 4", width=2) + "".join(
        circle(24 + 15 * c, 24 + 15 * s_, 4, fill=ACCENT, width=2)
        for c, s_ in [(1, 0), (-1, 0), (0, 1), (0, -1)]) + dot(24, 24, 2, INK),
    16: cylinder(24, 6, 20, 8, 3, fill=ACCENT) + cylinder(24, 24, 42, 15, 4, fill=FILL),
    17: gdt_frame(circle(24, 24, 9, width=2.5) + line(24, 12, 24, 36, width=2.5)
                  + line(12, 24, 36, 24, width=2.5)),
    18: dot(8, 34, 4, INK) + dot(40, 34, 4, INK) + line(8, 20, 8, 30, width=2)
    + line(40, 20, 40, 30, width=2) + double_arrow(9, 24, 39, 24, color=ACCENT),
    19: line(8, 40, 42, 40) + line(8, 40, 34, 10) + path("M26 40 A18 18 0 0 0 20 26",
                                                         stroke=ACCENT, width=4),
    20: gdt_frame(line(12, 32, 36, 32, width=2.5) + line(12, 32, 32, 16, width=2.5)),
    21: gdt_frame(line(12, 34, 36, 34, width=2.5) + line(24, 34, 24, 14, width=2.5)),
    22: gdt_frame(line(14, 34, 24, 14, width=2.5) + line(24, 34, 34, 14, width=2.5)),
    23: gdt_frame(arrow(14, 34, 32, 16, width=2.5)),
    24: gdt_frame(arrow(10, 34, 22, 16, width=2.5) + arrow(22, 34, 34, 16, width=2.5)
                  + line(10, 34, 34, 34, width=2)),
    25: gdt_frame(circle(24, 24, 10, width=2.5) + circle(24, 24, 5, width=2.5)),
    26: gdt_frame(circle(24, 24, 8, width=2.5) + line(10, 34, 18, 14, width=2.5)
                  + line(30, 34, 38, 14, width=2.5)),
    27: probe(20, 4, 22) + path("M30 36 l5 5 l9 -12", stroke=GO, width=4),
    28: probe(18, 2, 20) + circle(32, 38, 8, fill=FILL) + line(32, 46, 32, 48, width=2)
    + arrow(40, 14, 27, 30, color=GO, head=5, width=2),
    29: rect(14, 4, 20, 10, r=2, fill=FILL) + line(24, 14, 24, 20) + line(24, 20, 38, 34)
    + circle(40, 37, 4, fill=ACCENT, width=2) + path("M24 36 A16 16 0 0 0 35 30",
                                                       stroke=ACCENT, width=2, dash="3 2"),
    30: axes() + circular_arrow(34, 14, 9, color=ACCENT, start=90, end=360, head=5),
    31: axes(length=22) + line(12, 36, 40, 20, stroke=ACCENT, width=3)
    + path("M32 36 A20 20 0 0 0 30 27", stroke=ACCENT, width=2),
    32: line(4, 34, 44, 34, width=4) + rect(10, 12, 28, 12, r=6, fill=FILL)
    + circle(24, 18, 4, fill=ACCENT, width=2) + line(24, 6, 24, 10, width=2)
    + line(24, 26, 24, 30, width=2),
    33: axes(8, 40, 18) + axes(22, 30, 18, color=ACCENT) + arrow(10, 38, 20, 32, color=GO,
                                                                 head=4, width=2),
    34: axes(12, 36, 26, accent_origin=True),
    35: axes(10, 28, 20) + rect(26, 32, 18, 12, r=2, fill=FILL) + arrow(35, 8, 35, 30, color=GO,
                                                                       head=5),
    36: axes(10, 28, 20) + rect(26, 32, 18, 12, r=2, fill=FILL) + arrow(35, 30, 35, 8,
                                                                       color=ACCENT, head=5),
    37: axes(10, 36, 24) + red_x(34, 32),
    38: rect(4, 10, 40, 28, r=3, fill=INK) + path("M10 18 l6 5 l-6 5", stroke=PAPER)
    + line(20, 30, 32, 30, stroke=ACCENT),
    39: rect(19, 4, 10, 30, r=5, fill=PAPER) + circle(24, 38, 7, fill=STOP)
    + line(24, 34, 24, 16, stroke=STOP, width=4) + line(32, 12, 38, 12, width=2)
    + line(32, 20, 38, 20, width=2),
    40: circle(18, 16, 8, fill=FILL) + path("M4 44 a14 14 0 0 1 28 0", fill=FILL)
    + path("M30 6 h14 v11 h-8 l-4 4 v-4 h-2 z", fill=ACCENT, stroke=ACCENT, width=2),
    42: line(16, 6, 16, 26, width=2) + line(6, 16, 26, 16, width=2) + dot(16, 16, 4)
    + rect(8, 30, 36, 14, r=2, fill=INK) + line(13, 37, 39, 37, stroke=ACCENT, width=2,
                                                 dash="4 2"),
    43: path("M6 14 h26 l10 10 l-10 10 h-26 z", fill=FILL, extra='stroke-linejoin="round"')
    + circle(32, 24, 3, fill=PAPER, width=2) + line(11, 20, 24, 20, width=2)
    + line(11, 28, 22, 28, width=2),
    44: path("M6 24 L24 8 L42 24", stroke=INK, width=4) + rect(11, 22, 26, 20, fill=FILL)
    + rect(20, 30, 8, 12, fill=ACCENT, stroke=ACCENT, width=1),
    45: path("M6 8 h36 v24 h-20 l-8 8 v-8 h-8 z", fill=PAPER, extra='stroke-linejoin="round"')
    + line(24, 13, 24, 22, stroke=ACCENT, width=4) + dot(24, 27, 2.5),
    46: path("M24 12 C18 8 10 8 5 10 V40 C10 38 18 38 24 42 C30 38 38 38 43 40 V10 C38 8 30 8 24 12 Z",
             fill=PAPER, extra='stroke-linejoin="round"') + line(24, 12, 24, 42, width=2),
    48: rect(8, 6, 20, 36, fill=FILL) + dot(24, 25, 2, INK) + arrow(26, 24, 45, 24, color=STOP,
                                                                     head=7),
    49: magnifier(),
    50: circle(24, 24, 19, fill=FILL) + text(24, 33, "?", 26),
    51: circle(24, 24, 19, fill=FILL) + text(24, 34, "i", 28),
    52: sheet(6, 4, 28, 38) + pencil(24, 44, 24),
    53: window() + rect(11, 20, 8, 6, fill=FILL, width=2) + rect(22, 20, 8, 6, fill=FILL, width=2)
    + rect(11, 29, 8, 6, fill=FILL, width=2),
    54: "".join(rect(x, y, 15, 15, r=3, fill=c) for (x, y, c) in
                [(6, 6, FILL), (27, 6, ACCENT), (6, 27, ACCENT), (27, 27, FILL)]),
    55: circle(24, 24, 19, fill=FILL) + play(26, 24, 18),
    56: axes(10, 38, 30) + poly([(10, 38), (26, 22), (40, 22), (40, 38)], closed=True,
                                fill=ACCENT, extra='fill-opacity="0.55" stroke-linejoin="round"'),
    57: probe(24, 2, 18, 5) + rect(6, 36, 36, 10, fill=FILL),
    58: path("M30 6 a9 9 0 0 0 -9 12 L7 32 a4 4 0 0 0 6 6 L27 24 a9 9 0 0 0 12 -9 l-6 6 l-6 -2 l-2 -6 z",
             fill=FILL, extra='stroke-linejoin="round"'),
    59: floppy(4, 4, 32) + pencil(26, 44, 20),
    60: rect(4, 18, 26, 20, r=2, fill=FILL) + window(16, 6, 28, 22) + arrow(12, 44, 12, 26,
                                                                          color=ACCENT, head=5),
    61: window(4, 6, 28, 22) + rect(16, 22, 28, 20, r=2, fill=FILL, extra='fill-opacity="0.5"')
    + arrow(38, 6, 38, 20, color=ACCENT, head=5),
    62: double_arrow(6, 24, 42, 24) + double_arrow(24, 6, 24, 42) + dot(24, 24, 4),
    63: probe(12, 2, 14, 4) + path("M12 32 C14 42 30 42 36 30", stroke=ACCENT, dash="4 3")
    + line(36, 22, 36, 38, width=2) + line(28, 30, 44, 30, width=2),
    64: circle(24, 20, 12, fill=FILL) + line(24, 32, 24, 42) + line(14, 44, 34, 44, width=4)
    + line(24, 4, 24, 12, stroke=ACCENT, width=2) + line(8, 20, 14, 20, stroke=ACCENT, width=2)
    + line(34, 20, 40, 20, stroke=ACCENT, width=2),
    65: circle(20, 22, 14, stroke=ACCENT, width=4) + red_x(35, 35),
    66: axes(8, 40, 30) + rect(8, 20, 20, 20, dash="3 3", width=2) + dot(28, 20, 4)
    + text(45, 13, "XYZ", 10, ACCENT, anchor="end"),
    67: circular_arrow(24, 24, 16, start=100, end=420) + text(24, 30, "n", 16, ACCENT),
}

EDITBAR = {
    0: circle(14, 36, 6) + circle(34, 36, 6) + line(18, 32, 36, 6) + line(30, 32, 12, 6),
    1: sheet(4, 4, 24, 30, lines=False) + sheet(18, 12, 24, 32),
    2: rect(8, 8, 32, 36, r=3, fill=FILL) + rect(16, 4, 16, 8, r=2, fill=INK)
    + sheet(18, 18, 20, 26, lines=False),
    3: rect(13, 5, 22, 12, fill=PAPER) + rect(5, 17, 38, 16, r=3, fill=FILL)
    + rect(13, 28, 22, 15, fill=PAPER) + dot(37, 22, 2, ACCENT),
    4: play(22, 24, 30),
    5: play(18, 24, 26) + line(38, 10, 38, 38, stroke=GO, width=6),
    6: rect(10, 10, 28, 28, r=3, fill=STOP, stroke=STOP),
    8: poly([(24, 6), (44, 40), (4, 40)], closed=True, fill=ACCENT,
            extra='stroke-linejoin="round"') + line(24, 18, 24, 29, width=4) + dot(24, 34, 2.5, INK)
    + red_x(38, 38, 6),
    9: sheet(6, 4, 28, 38) + red_x(35, 35),
    10: poly([(17, 4), (31, 4), (44, 17), (44, 31), (31, 44), (17, 44), (4, 31), (4, 17)],
             closed=True, fill=STOP, stroke=STOP) + line(16, 16, 32, 32, stroke=PAPER, width=5)
    + line(16, 32, 32, 16, stroke=PAPER, width=5),
    11: window() + path("M14 20 h20 v10 h-10 l-5 5 v-5 h-5 z", fill=ACCENT, stroke=ACCENT,
                        width=2),
    12: line(6, 42, 42, 42, width=2) + pencil(8, 38, 34),
    13: rect(6, 18, 26, 24, r=2, fill=FILL) + arrow(20, 30, 44, 8, color=ACCENT),
    15: magnifier(inner=line(14, 20, 26, 20, width=3) + line(20, 14, 20, 26, width=3)),
    16: magnifier(inner=line(14, 20, 26, 20, width=3)),
    17: rect(4, 4, 28, 24, dash="4 3", width=2) + magnifier(30, 30, 9),
    18: rect(14, 14, 20, 20, fill=FILL) + arrow(12, 12, 4, 4) + arrow(36, 12, 44, 4)
    + arrow(12, 36, 4, 44) + arrow(36, 36, 44, 44),
    19: cube(8, 18, 22, 10, faces={"front": FILL}) + circle(38, 38, 6, fill=PAPER, width=2)
    + dot(38, 38, 2.5, INK),
    20: cube(13, 19, 16, 6, faces={"front": FILL}, dashed_hidden=False)
    + circular_arrow(24, 24, 20, color=ACCENT, start=150, end=390, head=6),
    21: cube(15, 19, 14, 5, faces={"front": FILL}, dashed_hidden=False)
    + arrow(8, 24, 2, 24, color=ACCENT, head=5) + arrow(40, 24, 46, 24, color=ACCENT, head=5)
    + arrow(24, 8, 24, 2, color=ACCENT, head=5) + arrow(24, 40, 24, 46, color=ACCENT, head=5),
    22: circular_arrow(24, 24, 16, start=120, end=400) + line(24, 16, 24, 32, stroke=ACCENT)
    + line(16, 24, 32, 24, stroke=ACCENT),
    23: cube(6, 22, 20, 8, faces={"front": FILL}, dashed_hidden=False)
    + line(34, 44, 34, 8, width=2) + poly([(34, 8), (46, 12), (34, 17)], closed=True,
                                          fill=ACCENT, stroke=ACCENT, width=2),
    32: path("M40 36 C40 16 28 14 12 14", stroke=INK, width=4) + poly(
        [(4, 14), (14, 6), (14, 22)], closed=True, fill=INK, stroke=INK, width=1),
    33: "".join(dot(x, 24, 4.5, INK) for x in (10, 24, 38)),
    34: cube(8, 18, 22, 10, faces={"front": ACCENT, "top": "#f6b86a", "right": "#c06a06"},
             dashed_hidden=False),
    35: cube(8, 18, 22, 10, dashed_hidden=True, wire=True)
    + "".join(dot(x, y, 2.5, ACCENT) for x, y in [(8, 18), (30, 18), (30, 40), (8, 40), (18, 8),
                                                 (40, 8), (40, 30)]),
    37: sheet(4, 4, 26, 36) + magnifier(32, 30, 8),
}
# The eight view directions: top, bottom, front, rear, left, right, and the two isometric ones.
for n, face in enumerate(["top", "bottom", "front", "rear", "left", "right"]):
    EDITBAR[24 + n] = cube(8, 18, 22, 10, faces={face: ACCENT})
EDITBAR[30] = cube(8, 18, 22, 10, faces={"front": FILL, "top": ACCENT, "right": FILL}) \
    + text(40, 46, "1", 12, INK)
EDITBAR[31] = cube(18, 18, 22, 10, faces={"front": FILL, "top": ACCENT, "left": FILL},
                   mirror=True) + text(8, 46, "2", 12, INK)
# The editor's own page: lines of a listing with what each button does to them.
def listing(x=4, y=6, rows=4, highlight=None, width=30):
    s = ""
    for i in range(rows):
        yy = y + 4 + i * 10
        if i == highlight:
            s += rect(x - 2, yy - 5, width + 4, 10, r=2, fill=FILL, stroke=FILL, width=1)
        s += line(x + 10, yy, x + width, yy, width=3)
    return s


EDITBAR[38] = listing(14, 4, 4, highlight=1) + circle(9, 18, 6, fill=STOP, stroke="#8e1b1b",
                                                       width=2)
EDITBAR[39] = listing(14, 4, 4, highlight=3) + play(9, 12, 12) + arrow(8, 22, 8, 38, color=GO,
                                                                      head=6, width=3)
EDITBAR[40] = path("M14 30 A13 13 0 1 1 30 38", stroke=INK, width=4) \
    + poly([(6, 24), (20, 24), (12, 36)], closed=True, fill=ACCENT, stroke=ACCENT, width=1)
EDITBAR[41] = path("M34 30 A13 13 0 1 0 18 38", stroke=INK, width=4) \
    + poly([(42, 24), (28, 24), (36, 36)], closed=True, fill=ACCENT, stroke=ACCENT, width=1)
EDITBAR[42] = sheet(4, 4, 26, 36) + magnifier(30, 28, 9) + arrow(42, 8, 42, 20, color=ACCENT,
                                                                 head=5, width=3)
EDITBAR[43] = sheet(4, 4, 26, 36) + magnifier(30, 28, 9) + arrow(42, 20, 42, 6, color=ACCENT,
                                                                 head=5, width=3)
EDITBAR[44] = sheet(4, 4, 28, 38) + poly([(26, 30), (32, 38), (45, 20)], stroke=GO, width=5)
EDITBAR[45] = listing(4, 6, 4) + "".join(dot(x, 42, 3.5, ACCENT) for x in (30, 38, 46))

TABLIST = {
    0: sheet(8, 4, 30, 40),
    1: cube(8, 18, 22, 10, faces={"front": FILL, "top": ACCENT, "right": FILL}),
    2: sheet(6, 4, 28, 38) + pencil(22, 44, 24),
    4: "".join(rect(6, y, 8, 8, r=1, fill=ACCENT, width=2) + line(20, y + 4, 42, y + 4, width=3)
               for y in (6, 20, 34)),
}

# The main buttons: one picture per sidebar.
MAIN = {
    0: folder(open_=False),
    1: probe(20, 2, 20, 5) + rect(4, 41, 40, 5, fill=FILL) + dot(36, 18, 4)
    + line(36, 8, 36, 28, width=2) + line(26, 18, 46, 18, width=2),
    2: circle(24, 26, 15, dash="5 3", width=2) + dot(10, 20, 4, ACCENT) + dot(38, 20, 4, ACCENT)
    + dot(24, 41, 4, ACCENT) + dot(24, 26, 2.5, INK),
    3: gdt_frame(line(24, 8, 24, 40, width=2) + line(10, 32, 20, 16, width=2.5)
                 + line(16, 32, 16, 32) + text(34, 30, "A", 14)),
    4: probe(24, 2, 24, 6),
    5: axes(10, 40, 32, accent_origin=True),
    6: rect(4, 16, 40, 26, r=3, fill=FILL) + path("M16 16 v-6 h16 v6", stroke=INK)
    + line(24, 22, 24, 36, stroke=ACCENT, width=4) + line(17, 29, 31, 29, stroke=ACCENT, width=4),
    7: rect(4, 14, 40, 20, r=10, fill=FILL) + circle(34, 24, 8, fill=ACCENT),
    8: circle(24, 24, 19, fill=FILL) + text(24, 34, "i", 28),
}

LISTS = [("sidebar", SIDEBAR, 2), ("editbar", EDITBAR, 2), ("tablist", TABLIST, 1),
         ("main", MAIN, 1)]


def write():
    index = ["# image list, index, file (written by make-icons.py)"]
    for name, icons, digits in LISTS:
        for i in sorted(icons):
            file = f"{name}-{i:0{digits}d}.svg"
            body = icons[i]
            svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" '
                   'viewBox="0 0 48 48" stroke-linecap="round" stroke-linejoin="round">\n'
                   f'{body}\n</svg>\n')
            with open(os.path.join(HERE, file), "w") as f:
                f.write(svg)
            index.append(f"{name}\t{i}\t{file}")
    # The mode pictures are images of the sidebar list.
    for mode, image in [(1, 55), (2, 57), (3, 52)]:
        index.append(f"mode\t{mode}\tsidebar-{image:02d}.svg")
    with open(os.path.join(HERE, "index.txt"), "w") as f:
        f.write("\n".join(index) + "\n")


if __name__ == "__main__":
    write()
