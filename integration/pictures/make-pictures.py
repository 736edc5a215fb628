#!/usr/bin/python3
"""Draws the integration library's own pictures into this folder: the icons of the search
categories, of the search button, the close button, the computer and the selected category
(".ico", 16, 24 and 32 pixels, 32-bit with alpha) and the logos of the search box, the
category popup and the browser toolbar (".bmp", 24-bit). They are drawn here from shapes, with
4 x 4 samples a pixel, and need nothing but Python. The library embeds them (CMakeLists.txt)
and shows them where no branding folder gives its own.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4


# ---- shapes: functions of a point in a 0..1 square (y down) -----------------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    inner = r - width
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse_ring(cx, cy, rx, ry, width):
    def inside(x, y):
        outer = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
        inner = ((x - cx) / max(rx - width, 1e-6)) ** 2 + ((y - cy) / max(ry - width, 1e-6)) ** 2
        return outer <= 1 and inner >= 1
    return inside


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def segment(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def clipped(shape, clip):
    return lambda x, y: shape(x, y) and clip(x, y)


def star(cx, cy, outer, inner):
    points = []
    for k in range(10):
        angle = -math.pi / 2 + k * math.pi / 5
        r = outer if k % 2 == 0 else inner
        points.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
    return polygon(points)


# ---- drawing ----------------------------------------------------------------------------

def render(layers, width, height):
    """RGBA rows; each layer (shape, (r, g, b, a)) painted over the ones before it."""
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
    scale = max(width, height)
    for py in range(height):
        for px in range(width):
            r = g = b = a = 0.0
            for shape, color in layers:
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = (px + (sx + 0.5) / SAMPLES) / scale
                        y = (py + (sy + 0.5) / SAMPLES) / scale
                        if shape(x, y):
                            hits += 1
                if hits == 0:
                    continue
                ca = color[3] / 255.0 * hits / (SAMPLES * SAMPLES)
                na = ca + a * (1 - ca)
                if na > 0:
                    r = (color[0] * ca + r * a * (1 - ca)) / na
                    g = (color[1] * ca + g * a * (1 - ca)) / na
                    b = (color[2] * ca + b * a * (1 - ca)) / na
                a = na
            pixels[py][px] = (r, g, b, a)
    return pixels


def ico(layers, sizes=(16, 24, 32)):
    images = []
    for size in sizes:
        pixels = render(layers, size, size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        colour = b""
        for row in reversed(pixels):
            for r, g, b, a in row:
                colour += bytes((round(b), round(g), round(r), round(a * 255)))
        mask_row = ((size + 31) // 32) * 4
        mask = b""
        for row in reversed(pixels):
            bits = bytearray(mask_row)
            for x, (_, _, _, a) in enumerate(row):
                if a < 0.5:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask += bytes(bits)
        images.append((size, header + colour + mask))
    data = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return data + entries + b"".join(image for _, image in images)


def bmp(pixels, background):
    height = len(pixels)
    width = len(pixels[0])
    row_size = (width * 3 + 3) // 4 * 4
    body = b""
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b, a in row:
            mixed = [c * a + bg * (1 - a) for c, bg in zip((r, g, b), background)]
            line += bytes((round(mixed[2]), round(mixed[1]), round(mixed[0])))
        line += b"\0" * (row_size - len(line))
        body += bytes(line)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return header + info + body


# ---- a small pixel font for the logos -----------------------------------------------------

FONT = {
    "D": ["1110", "1001", "1001", "1001", "1001", "1001", "1110", "0000"],
    "S": ["0111", "1000", "1000", "0110", "0001", "0001", "1110", "0000"],
    "a": ["0000", "0000", "0110", "0001", "0111", "1001", "0111", "0000"],
    "c": ["0000", "0000", "0111", "1000", "1000", "1000", "0111", "0000"],
    "e": ["0000", "0000", "0110", "1001", "1111", "1000", "0111", "0000"],
    "h": ["1000", "1000", "1110", "1001", "1001", "1001", "1001", "0000"],
    "k": ["1000", "1000", "1001", "1010", "1100", "1010", "1001", "0000"],
    "o": ["0000", "0000", "0110", "1001", "1001", "1001", "0110", "0000"],
    "p": ["0000", "0000", "1110", "1001", "1001", "1001", "1110", "1000"],
    "r": ["0000", "0000", "1011", "1100", "1000", "1000", "1000", "0000"],
    "s": ["0000", "0000", "0111", "1000", "0110", "0001", "1110", "0000"],
    "t": ["0100", "0100", "1110", "0100", "0100", "0100", "0011", "0000"],
    " ": ["00", "00", "00", "00", "00", "00", "00", "00"],
}


def text_shape(text, left, top, unit, scale):
    """The text in the pixel font, each font pixel a square of `unit` pixels, in the 0..1
    coordinates of a picture whose larger side is `scale` pixels."""
    cells = []
    x = left
    for ch in text:
        glyph = FONT[ch]
        for gy, line in enumerate(glyph):
            for gx, bit in enumerate(line):
                if bit == "1":
                    cells.append((x + gx * unit, top + gy * unit))
        x += (len(glyph[0]) + 1) * unit

    def inside(px, py):
        X, Y = px * scale, py * scale
        for cx, cy in cells:
            if cx <= X < cx + unit and cy <= Y < cy + unit:
                return True
        return False
    return inside, x - left


def magnifier(cx, cy, r, width, colour, handle):
    return [
        (circle(cx, cy, r - width / 2), (235, 245, 255, 200)),
        (ring(cx, cy, r, width), colour),
        (segment(cx + r * 0.72, cy + r * 0.72, cx + r * 1.75, cy + r * 1.75, width * 1.3), handle),
    ]


# ---- the pictures -------------------------------------------------------------------------

BLUE = (32, 96, 176, 255)
DARK = (40, 40, 48, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 136, 255)

GLOBE = [
    (circle(0.5, 0.5, 0.44), (52, 120, 200, 255)),
    (clipped(ellipse_ring(0.5, 0.5, 0.2, 0.44, 0.06), circle(0.5, 0.5, 0.44)), (220, 236, 255, 255)),
    (clipped(rect(0.04, 0.47, 0.96, 0.53), circle(0.5, 0.5, 0.44)), (220, 236, 255, 255)),
    (clipped(rect(0.04, 0.27, 0.96, 0.31), circle(0.5, 0.5, 0.44)), (220, 236, 255, 200)),
    (clipped(rect(0.04, 0.69, 0.96, 0.73), circle(0.5, 0.5, 0.44)), (220, 236, 255, 200)),
    (ring(0.5, 0.5, 0.45, 0.05), (24, 72, 140, 255)),
]

PICTURE = [
    (rounded(0.06, 0.16, 0.94, 0.84, 0.06), (90, 90, 100, 255)),
    (rect(0.12, 0.22, 0.88, 0.78), (170, 215, 250, 255)),
    (circle(0.7, 0.38, 0.09), (250, 200, 40, 255)),
    (polygon([(0.12, 0.78), (0.38, 0.42), (0.6, 0.78)]), (60, 150, 70, 255)),
    (polygon([(0.42, 0.78), (0.64, 0.54), (0.88, 0.78)]), (40, 120, 55, 255)),
]

ICONS = {
    "search": magnifier(0.4, 0.4, 0.3, 0.1, BLUE, DARK),
    "web": GLOBE,
    "images": PICTURE,
    "news": [
        (rect(0.1, 0.12, 0.9, 0.88), (250, 250, 250, 255)),
        (rect(0.1, 0.12, 0.9, 0.3), (60, 60, 70, 255)),
        (rect(0.18, 0.38, 0.48, 0.62), (120, 150, 190, 255)),
        (rect(0.55, 0.38, 0.82, 0.44), GREY),
        (rect(0.55, 0.5, 0.82, 0.56), GREY),
        (rect(0.18, 0.7, 0.82, 0.76), GREY),
        (lambda x, y: (0.1 <= x <= 0.9 and 0.12 <= y <= 0.88)
         and not (0.14 <= x <= 0.86 and 0.16 <= y <= 0.84), (90, 90, 100, 255)),
    ],
    "shopping": [
        (ring(0.5, 0.36, 0.2, 0.07), (120, 70, 30, 255)),
        (polygon([(0.16, 0.38), (0.84, 0.38), (0.9, 0.9), (0.1, 0.9)]), (230, 130, 40, 255)),
        (rect(0.16, 0.38, 0.84, 0.44), (200, 100, 20, 255)),
    ],
    "emails": [
        (rect(0.06, 0.2, 0.94, 0.8), (250, 250, 245, 255)),
        (lambda x, y: (0.06 <= x <= 0.94 and 0.2 <= y <= 0.8)
         and not (0.11 <= x <= 0.89 and 0.25 <= y <= 0.75), (110, 110, 120, 255)),
        (segment(0.09, 0.24, 0.5, 0.56, 0.06), (110, 110, 120, 255)),
        (segment(0.91, 0.24, 0.5, 0.56, 0.06), (110, 110, 120, 255)),
    ],
    "files": [
        (rounded(0.06, 0.18, 0.5, 0.4, 0.05), (210, 160, 40, 255)),
        (rounded(0.06, 0.28, 0.94, 0.84, 0.05), (240, 195, 70, 255)),
        (rect(0.06, 0.28, 0.94, 0.34), (255, 220, 120, 255)),
    ],
    "music": [
        (circle(0.3, 0.76, 0.14), (120, 50, 160, 255)),
        (circle(0.72, 0.66, 0.14), (120, 50, 160, 255)),
        (rect(0.38, 0.14, 0.45, 0.76), (120, 50, 160, 255)),
        (rect(0.8, 0.06, 0.87, 0.66), (120, 50, 160, 255)),
        (polygon([(0.38, 0.14), (0.87, 0.04), (0.87, 0.16), (0.38, 0.26)]), (120, 50, 160, 255)),
    ],
    "pictures": PICTURE,
    "videos": [
        (rect(0.1, 0.06, 0.9, 0.94), (50, 50, 60, 255)),
        (rect(0.28, 0.14, 0.72, 0.46), (120, 180, 230, 255)),
        (rect(0.28, 0.54, 0.72, 0.86), (120, 180, 230, 255)),
    ] + [(rect(0.14, 0.1 + k * 0.16, 0.22, 0.18 + k * 0.16), WHITE) for k in range(5)]
      + [(rect(0.78, 0.1 + k * 0.16, 0.86, 0.18 + k * 0.16), WHITE) for k in range(5)],
    "contacts": [
        (circle(0.5, 0.32, 0.2), (60, 130, 90, 255)),
        (clipped(circle(0.5, 0.98, 0.42), rect(0, 0.56, 1, 0.94)), (60, 130, 90, 255)),
    ],
    "favorites": [(star(0.5, 0.53, 0.47, 0.2), (245, 190, 30, 255)),
                  (star(0.5, 0.53, 0.3, 0.13), (255, 225, 110, 255))],
    "history": [
        (circle(0.5, 0.5, 0.44), (250, 250, 250, 255)),
        (ring(0.5, 0.5, 0.45, 0.08), (40, 110, 170, 255)),
        (segment(0.5, 0.5, 0.5, 0.22, 0.08), DARK),
        (segment(0.5, 0.5, 0.72, 0.6, 0.08), DARK),
    ],
    "computer": [
        (rounded(0.06, 0.1, 0.94, 0.7, 0.05), (70, 70, 80, 255)),
        (rect(0.12, 0.16, 0.88, 0.64), (90, 160, 220, 255)),
        (rect(0.42, 0.7, 0.58, 0.82), (90, 90, 100, 255)),
        (rounded(0.24, 0.82, 0.76, 0.9, 0.03), (70, 70, 80, 255)),
    ],
    "close": [
        (circle(0.5, 0.5, 0.46), (200, 60, 50, 255)),
        (segment(0.32, 0.32, 0.68, 0.68, 0.13), WHITE),
        (segment(0.68, 0.32, 0.32, 0.68, 0.13), WHITE),
    ],
    "selected": [
        (rounded(0.02, 0.02, 0.98, 0.98, 0.18), (150, 190, 240, 150)),
        (lambda x, y: rounded(0.02, 0.02, 0.98, 0.98, 0.18)(x, y)
         and not rounded(0.07, 0.07, 0.93, 0.93, 0.14)(x, y), (70, 130, 210, 220)),
    ],
}


def logo(width, height, unit, background):
    """The magnifier followed by the words, centred in a picture of that size."""
    scale = max(width, height)
    words, words_width = text_shape("Desktop Search", 0, 0, unit, scale)
    glyph = height * 0.8
    total = glyph + unit * 2 + words_width
    left = (width - total) / 2
    top = (height - 8 * unit) / 2
    words, _ = text_shape("Desktop Search", left + glyph + unit * 2, top, unit, scale)
    r = glyph * 0.32 / scale
    cx = (left + glyph * 0.4) / scale
    cy = (height * 0.1 + glyph * 0.4) / scale
    layers = magnifier(cx, cy, r, r * 0.35, BLUE, DARK) + [(words, (90, 90, 100, 255))]
    return bmp(render(layers, width, height), background)


def main():
    icons = {
        "search-button.ico": "search", "web.ico": "web", "images.ico": "images",
        "news.ico": "news", "shopping.ico": "shopping", "emails.ico": "emails",
        "files.ico": "files", "music.ico": "music", "pictures.ico": "pictures",
        "videos.ico": "videos", "contacts.ico": "contacts", "favorites.ico": "favorites",
        "history.ico": "history", "computer.ico": "computer",
    }
    for name, picture in icons.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(ico(ICONS[picture]))
    with open(os.path.join(HERE, "close-button.ico"), "wb") as f:
        f.write(ico(ICONS["close"], sizes=(16,)))
    with open(os.path.join(HERE, "selected-background.ico"), "wb") as f:
        f.write(ico(ICONS["selected"], sizes=(32,)))
    window = (255, 255, 255)
    button_face = (240, 240, 240)
    with open(os.path.join(HERE, "search-box-logo.bmp"), "wb") as f:
        f.write(logo(100, 13, 1, window))
    with open(os.path.join(HERE, "popup-logo.bmp"), "wb") as f:
        f.write(logo(191, 31, 2, window))
    with open(os.path.join(HERE, "toolbar-logo.bmp"), "wb") as f:
        f.write(logo(82, 16, 1, button_face))


if __name__ == "__main__":
    main()
