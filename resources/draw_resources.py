#!/usr/bin/env python3
"""Draws Kelvo's icons and clock bitmaps and writes them as small indexed PNG files.

Every image is drawn from shapes at four by four samples a pixel, reduced to a palette of at
most 16 entries (one of them fully transparent where the image has a transparent background)
and written as a 4-bit palette PNG. Only the Python standard library is used.

Sections:
  1. PNG writer: palette images with per-entry transparency
  2. Canvas: supersampled painting in premultiplied RGBA
  3. Shapes: discs, ellipses, rings, rectangles, polygons, strokes, arcs and their combinations
  4. Bitmap fonts: digits, capitals, the 2x smoothing and the glyph shapes
  5. Palette reduction to 16 entries
  6. Shared pieces: gradients, the Mandelbrot emblem, digit badges
  7. The images, one function each
  8. Main: writes every image into the folder of this script (or the folder given)

Usage: python3 draw_resources.py [output-folder]
"""

import heapq
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# 1. PNG writer
# ---------------------------------------------------------------------------------------------


def _png_chunk(tag, data):
    """One PNG chunk: length, tag, data and the CRC over tag and data."""
    crc = zlib.crc32(tag + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", crc)


def write_indexed_png(path, width, height, palette, indices):
    """Writes a palette PNG. palette: list of (r, g, b, a); indices: one entry a pixel, row-major.

    Sixteen entries or fewer give a 4-bit image, more an 8-bit one. Entries that are not fully
    opaque must come first so that the transparency chunk stays short.
    """
    bit_depth = 4 if len(palette) <= 16 else 8
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter type 0: the row is stored as it is
        row = indices[y * width:(y + 1) * width]
        if bit_depth == 4:
            for x in range(0, width, 2):
                high = row[x]
                low = row[x + 1] if x + 1 < width else 0
                raw.append((high << 4) | low)
        else:
            raw.extend(row)
    header = struct.pack(">IIBBBBB", width, height, bit_depth, 3, 0, 0, 0)
    colours = bytes(channel for entry in palette for channel in entry[:3])
    alphas = [entry[3] for entry in palette]
    while alphas and alphas[-1] == 255:
        alphas.pop()
    data = b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", header) + _png_chunk(b"PLTE", colours)
    if alphas:
        data += _png_chunk(b"tRNS", bytes(alphas))
    data += _png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _png_chunk(b"IEND", b"")
    with open(path, "wb") as output:
        output.write(data)


# ---------------------------------------------------------------------------------------------
# 2. Canvas
# ---------------------------------------------------------------------------------------------

SAMPLES = 4  # samples a pixel along each axis
SAMPLE_OFFSETS = [(index + 0.5) / SAMPLES for index in range(SAMPLES)]


class Canvas:
    """A square image in premultiplied RGBA floats (0..255); coordinates run right and down.

    Pixel (x, y) covers [x, x + 1) x [y, y + 1). Solid colours painted on the canvas are
    remembered as key colours: the palette reduction keeps them exact.
    """

    def __init__(self, size):
        self.size = size
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]
        self.key_colours = set()

    def paint(self, shape, colour):
        """Paints shape with colour: (r, g, b), (r, g, b, a) or a function (x, y) -> colour."""
        by_position = callable(colour)
        if not by_position:
            colour = tuple(colour) if len(colour) == 4 else tuple(colour) + (255,)
            if colour[3] == 255:
                self.key_colours.add(colour[:3])
        x0, y0, x1, y1 = shape.bounds
        x0 = max(0, int(math.floor(x0)))
        y0 = max(0, int(math.floor(y0)))
        x1 = min(self.size, int(math.ceil(x1)))
        y1 = min(self.size, int(math.ceil(y1)))
        contains = shape.contains
        sample_count = SAMPLES * SAMPLES
        for py in range(y0, y1):
            for px in range(x0, x1):
                red = green = blue = alpha = 0.0
                for oy in SAMPLE_OFFSETS:
                    y = py + oy
                    for ox in SAMPLE_OFFSETS:
                        x = px + ox
                        if not contains(x, y):
                            continue
                        sample = colour(x, y) if by_position else colour
                        weight = (sample[3] if len(sample) == 4 else 255) / 255.0
                        red += sample[0] * weight
                        green += sample[1] * weight
                        blue += sample[2] * weight
                        alpha += weight
                if alpha == 0.0:
                    continue
                cover = alpha / sample_count
                pixel = self.pixels[py * self.size + px]
                keep = 1.0 - cover
                pixel[0] = red / sample_count + pixel[0] * keep
                pixel[1] = green / sample_count + pixel[1] * keep
                pixel[2] = blue / sample_count + pixel[2] * keep
                pixel[3] = cover * 255.0 + pixel[3] * keep

    def straight_pixels(self):
        """The pixels as (r, g, b, a) integers with straight (not premultiplied) colour.

        Nearly transparent pixels become fully transparent, nearly opaque ones opaque.
        """
        result = []
        for red, green, blue, alpha in self.pixels:
            if alpha < 20.0:
                result.append((0, 0, 0, 0))
                continue
            scale = 255.0 / alpha
            straight = tuple(min(255, max(0, int(round(c * scale)))) for c in (red, green, blue))
            result.append(straight + ((255 if alpha > 235.0 else int(round(alpha))),))
        return result


# ---------------------------------------------------------------------------------------------
# 3. Shapes
# ---------------------------------------------------------------------------------------------


class Shape:
    """A point set given by a membership test and a bounding box (x0, y0, x1, y1)."""

    def __init__(self, contains, bounds):
        self.contains = contains
        self.bounds = bounds

    def __or__(self, other):
        a, b = self.contains, other.contains
        return Shape(lambda x, y: a(x, y) or b(x, y), _union_bounds(self.bounds, other.bounds))

    def __and__(self, other):
        a, b = self.contains, other.contains
        return Shape(lambda x, y: a(x, y) and b(x, y),
                     _intersect_bounds(self.bounds, other.bounds))

    def __sub__(self, other):
        a, b = self.contains, other.contains
        return Shape(lambda x, y: a(x, y) and not b(x, y), self.bounds)


def _union_bounds(a, b):
    return (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))


def _intersect_bounds(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def disc(cx, cy, radius):
    squared = radius * radius
    return Shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= squared,
                 (cx - radius, cy - radius, cx + radius, cy + radius))


def ellipse(cx, cy, rx, ry):
    return Shape(lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
                 (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(cx, cy, inner, outer):
    return disc(cx, cy, outer) - disc(cx, cy, inner)


def rectangle(x0, y0, x1, y1):
    return Shape(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))


def rounded_rectangle(x0, y0, x1, y1, radius):
    def contains(x, y):
        if not (x0 <= x < x1 and y0 <= y < y1):
            return False
        dx = max(x0 + radius - x, 0.0, x - (x1 - radius))
        dy = max(y0 + radius - y, 0.0, y - (y1 - radius))
        return dx * dx + dy * dy <= radius * radius

    return Shape(contains, (x0, y0, x1, y1))


def polygon(points):
    """A polygon by the even-odd rule."""
    edges = list(zip(points, points[1:] + points[:1]))

    def contains(x, y):
        inside = False
        for (xa, ya), (xb, yb) in edges:
            if (ya > y) != (yb > y):
                crossing = xa + (y - ya) * (xb - xa) / (yb - ya)
                if x < crossing:
                    inside = not inside
        return inside

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(contains, (min(xs), min(ys), max(xs), max(ys)))


def regular_polygon(cx, cy, radius, corners, start_degrees):
    return polygon([(cx + radius * math.cos(math.radians(start_degrees + 360.0 * k / corners)),
                     cy + radius * math.sin(math.radians(start_degrees + 360.0 * k / corners)))
                    for k in range(corners)])


def _segment_distance_squared(x, y, xa, ya, xb, yb):
    dx, dy = xb - xa, yb - ya
    length_squared = dx * dx + dy * dy
    t = 0.0 if length_squared == 0 else max(0.0, min(1.0, ((x - xa) * dx + (y - ya) * dy)
                                                    / length_squared))
    ex, ey = xa + t * dx - x, ya + t * dy - y
    return ex * ex + ey * ey


def stroke(points, width):
    """A polyline of the given width with round caps and joins."""
    half = width / 2.0
    squared = half * half
    segments = list(zip(points, points[1:]))

    def contains(x, y):
        for (xa, ya), (xb, yb) in segments:
            if _segment_distance_squared(x, y, xa, ya, xb, yb) <= squared:
                return True
        return False

    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return Shape(contains, (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half))


def _angle_within(angle, start, end):
    """True when angle (degrees) lies on the counter-clockwise sweep from start to end."""
    sweep = (end - start) % 360.0
    return (angle - start) % 360.0 <= sweep


def arc(cx, cy, radius, width, start, end, round_caps=True):
    """A circular arc band centred on radius, from start to end degrees counter-clockwise.

    Angles are measured as on paper: 0 points right, 90 points up.
    """
    inner, outer = radius - width / 2.0, radius + width / 2.0

    def contains(x, y):
        distance_squared = (x - cx) ** 2 + (y - cy) ** 2
        if not inner * inner <= distance_squared <= outer * outer:
            return False
        angle = math.degrees(math.atan2(cy - y, x - cx))
        return _angle_within(angle, start, end)

    shape = Shape(contains, (cx - outer, cy - outer, cx + outer, cy + outer))
    if round_caps:
        for angle in (start, end):
            ex = cx + radius * math.cos(math.radians(angle))
            ey = cy - radius * math.sin(math.radians(angle))
            shape = shape | disc(ex, ey, width / 2.0)
    return shape


# ---------------------------------------------------------------------------------------------
# 4. Bitmap fonts
# ---------------------------------------------------------------------------------------------

# Digits on a 5 x 7 grid with one-pixel strokes; they are doubled with smoothing (scale2x)
# into 10 x 14 glyphs with two-pixel strokes and soft diagonals.
DIGITS_5X7 = {
    "1": ["..X..",
          ".XX..",
          "..X..",
          "..X..",
          "..X..",
          "..X..",
          ".XXX."],
    "2": [".XXX.",
          "X...X",
          "....X",
          "...X.",
          "..X..",
          ".X...",
          "XXXXX"],
    "3": [".XXX.",
          "X...X",
          "....X",
          "..XX.",
          "....X",
          "X...X",
          ".XXX."],
    "4": ["...X.",
          "..XX.",
          ".X.X.",
          "X..X.",
          "XXXXX",
          "...X.",
          "...X."],
    "5": ["XXXXX",
          "X....",
          "XXXX.",
          "....X",
          "....X",
          "X...X",
          ".XXX."],
    "6": ["..XX.",
          ".X...",
          "X....",
          "XXXX.",
          "X...X",
          "X...X",
          ".XXX."],
}

# Capitals for the word DEMO, 7 x 10 with two-pixel strokes, used as they are.
CAPITALS_7X10 = {
    "D": ["XXXXX..",
          "XXXXXX.",
          "XX..XXX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX..XXX",
          "XXXXXX.",
          "XXXXX.."],
    "E": ["XXXXXXX",
          "XXXXXXX",
          "XX.....",
          "XX.....",
          "XXXXXX.",
          "XXXXXX.",
          "XX.....",
          "XX.....",
          "XXXXXXX",
          "XXXXXXX"],
    "M": ["XX...XX",
          "XXX.XXX",
          "XXXXXXX",
          "XX.X.XX",
          "XX.X.XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX"],
    "O": [".XXXXX.",
          "XXXXXXX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XXXXXXX",
          ".XXXXX."],
}

# Small capitals for the sign's word STOP, 3 x 5 with one-pixel strokes.
CAPITALS_3X5 = {
    "S": [".XX",
          "X..",
          ".X.",
          "..X",
          "XX."],
    "T": ["XXX",
          ".X.",
          ".X.",
          ".X.",
          ".X."],
    "O": [".X.",
          "X.X",
          "X.X",
          "X.X",
          ".X."],
    "P": ["XX.",
          "X.X",
          "XX.",
          "X..",
          "X.."],
}


def glyph_cells(rows):
    """The set of (column, row) cells marked X in a glyph drawing."""
    return {(column, row) for row, line in enumerate(rows)
            for column, mark in enumerate(line) if mark == "X"}


def scale2x(cells, width, height):
    """Doubles a one-bit glyph, rounding its diagonals (the scale2x rule)."""
    def at(column, row):
        return (column, row) in cells

    result = set()
    for row in range(height):
        for column in range(width):
            p = at(column, row)
            above, below = at(column, row - 1), at(column, row + 1)
            left, right = at(column - 1, row), at(column + 1, row)
            top_left = above if (left == above and left != below and above != right) else p
            top_right = right if (above == right and above != left and right != below) else p
            bottom_left = left if (below == left and below != right and left != above) else p
            bottom_right = below if (right == below and right != above and below != left) else p
            for (dx, dy), on in (((0, 0), top_left), ((1, 0), top_right),
                                 ((0, 1), bottom_left), ((1, 1), bottom_right)):
                if on:
                    result.add((2 * column + dx, 2 * row + dy))
    return result


def digit_cells(digit):
    """The 10 x 14 cells of a digit."""
    return scale2x(glyph_cells(DIGITS_5X7[digit]), 5, 7)


def word_cells(font, word, spacing):
    """Cells of a word set in one of the fixed-width fonts, letters spacing pixels apart."""
    cells = set()
    offset = 0
    for letter in word:
        rows = font[letter]
        cells |= {(column + offset, row) for column, row in glyph_cells(rows)}
        offset += len(rows[0]) + spacing
    return cells


def cells_size(cells):
    return (max(c for c, _ in cells) + 1, max(r for _, r in cells) + 1)


def cells_shape(cells, left, top):
    """The cells as a shape whose cell (0, 0) covers the pixel (left, top)."""
    width, height = cells_size(cells)

    def contains(x, y):
        return (int(math.floor(x - left)), int(math.floor(y - top))) in cells

    return Shape(contains, (left, top, left + width, top + height))


def cells_halo(cells, left, top, reach):
    """Every point within reach of a cell: the outline band around a glyph."""
    width, height = cells_size(cells)
    span = int(math.ceil(reach))

    def contains(x, y):
        u, v = x - left, y - top
        cu, cv = int(math.floor(u)), int(math.floor(v))
        for row in range(cv - span, cv + span + 1):
            for column in range(cu - span, cu + span + 1):
                if (column, row) in cells:
                    dx = max(column - u, 0.0, u - (column + 1))
                    dy = max(row - v, 0.0, v - (row + 1))
                    if dx * dx + dy * dy <= reach * reach:
                        return True
        return False

    return Shape(contains, (left - reach, top - reach, left + width + reach, top + height + reach))


# ---------------------------------------------------------------------------------------------
# 5. Palette reduction
# ---------------------------------------------------------------------------------------------

PALETTE_LIMIT = 16
TRANSPARENT = (0, 0, 0, 0)
_CHANNEL_WEIGHTS = (3.0, 4.0, 2.0, 3.0)  # red, green, blue, alpha: green differences show most


def _premultiplied(colour):
    scale = colour[3] / 255.0
    return (colour[0] * scale, colour[1] * scale, colour[2] * scale, float(colour[3]))


def _distance_squared(a, b):
    return sum(w * (p - q) ** 2 for w, p, q in zip(_CHANNEL_WEIGHTS, a, b))


class _Cluster:
    """A group of colours; its representative is its most used key colour or its mean."""

    def __init__(self, colour, count, is_key):
        self.count = count
        self.total = [c * count for c in _premultiplied(colour)]
        self.keys = {colour: count} if is_key else {}

    def representative(self):
        if self.keys:
            return max(self.keys.items(), key=lambda item: (item[1], item[0]))[0]
        alpha = self.total[3] / self.count
        if alpha <= 0.0:
            return TRANSPARENT
        scale = 255.0 / self.total[3]
        return tuple(min(255, int(round(c * scale))) for c in self.total[:3]) + (
            min(255, int(round(alpha))),)

    def merge(self, other):
        self.count += other.count
        self.total = [a + b for a, b in zip(self.total, other.total)]
        for colour, count in other.keys.items():
            self.keys[colour] = self.keys.get(colour, 0) + count


def reduce_palette(pixels, key_colours, limit=PALETTE_LIMIT):
    """Reduces the pixels to at most limit colours; returns (palette, indices).

    Colours are merged pairwise, cheapest first, with the cost of Ward's method: the squared
    distance of the representatives times the harmonic weight of the two counts. Merging two
    key colours costs far more, so painted solid colours stay as they were while antialiasing
    shades are shared. The transparent colour is a key colour too.
    """
    counts = {}
    for colour in pixels:
        counts[colour] = counts.get(colour, 0) + 1
    colours = sorted(counts)
    if len(colours) > limit:
        keys = set((c[0], c[1], c[2], 255) for c in key_colours) | {TRANSPARENT}
        clusters = {index: _Cluster(colour, counts[colour], colour in keys)
                    for index, colour in enumerate(colours)}
        versions = {index: 0 for index in clusters}

        def cost(a, b):
            first, second = clusters[a], clusters[b]
            weight = first.count * second.count / (first.count + second.count)
            penalty = 1000.0 if first.keys and second.keys else 1.0
            return penalty * weight * _distance_squared(
                _premultiplied(first.representative()), _premultiplied(second.representative()))

        heap = []
        indices = sorted(clusters)
        for position, a in enumerate(indices):
            for b in indices[position + 1:]:
                heap.append((cost(a, b), a, b, 0, 0))
        heapq.heapify(heap)
        while len(clusters) > limit:
            _, a, b, version_a, version_b = heapq.heappop(heap)
            if a not in clusters or b not in clusters:
                continue
            if versions[a] != version_a or versions[b] != version_b:
                continue
            clusters[a].merge(clusters.pop(b))
            del versions[b]
            versions[a] += 1
            for other in clusters:
                if other != a:
                    first, second = min(a, other), max(a, other)
                    heapq.heappush(heap, (cost(first, second), first, second,
                                          versions[first], versions[second]))
        palette = sorted({cluster.representative() for cluster in clusters.values()})
    else:
        palette = colours
    # Entries that are not fully opaque go first so that the transparency chunk stays short.
    palette.sort(key=lambda c: (c[3] == 255, c))
    premultiplied = [_premultiplied(entry) for entry in palette]
    lookup = {}
    for colour in colours:
        target = _premultiplied(colour)
        lookup[colour] = min(range(len(palette)),
                             key=lambda i: (_distance_squared(premultiplied[i], target), i))
    return palette, [lookup[colour] for colour in pixels]


# ---------------------------------------------------------------------------------------------
# 6. Shared pieces
# ---------------------------------------------------------------------------------------------


def mix(a, b, t):
    """Linear blend of two colours, t = 0 gives a, t = 1 gives b."""
    t = max(0.0, min(1.0, t))
    return tuple(int(round(p + (q - p) * t)) for p, q in zip(a, b))


def vertical_gradient(top_colour, bottom_colour, y0, y1):
    return lambda x, y: mix(top_colour, bottom_colour, (y - y0) / (y1 - y0))


def radial_gradient(inner_colour, outer_colour, cx, cy, radius):
    return lambda x, y: mix(inner_colour, outer_colour,
                            math.hypot(x - cx, y - cy) / radius)


BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
INK = (24, 28, 48)  # the dark outline colour of the digit icons

# Colour ramp of the emblem's ground, from far outside the set to its edge.
EMBLEM_RAMP = [
    (0.00, (34, 20, 96)),
    (0.30, (40, 64, 180)),
    (0.55, (50, 150, 230)),
    (0.75, (140, 230, 250)),
    (0.90, (255, 240, 150)),
    (1.00, (255, 200, 60)),
]
EMBLEM_INSIDE = (8, 6, 24)
EMBLEM_ITERATIONS = 80


def emblem_colour(re, im):
    """Colour of one point of the emblem: dark inside the set, a ramp by escape time outside."""
    c = complex(re, im)
    z = 0j
    for iteration in range(EMBLEM_ITERATIONS):
        z = z * z + c
        magnitude = abs(z)
        if magnitude > 64.0:
            smooth = iteration + 1 - math.log(math.log(magnitude)) / math.log(2.0)
            t = math.log(1.0 + max(0.0, smooth)) / math.log(1.0 + EMBLEM_ITERATIONS / 4.0)
            t = min(1.0, t)
            for (t0, c0), (t1, c1) in zip(EMBLEM_RAMP, EMBLEM_RAMP[1:]):
                if t <= t1:
                    return mix(c0, c1, (t - t0) / (t1 - t0))
            return EMBLEM_RAMP[-1][1]
    return EMBLEM_INSIDE


def paint_emblem(canvas, left, top, size):
    """The application's emblem: the Mandelbrot set on its escape-time ground, in a rounded
    square with a dark rim, placed with its top-left corner at (left, top)."""
    centre_re, centre_im = -0.7, 0.0
    half_span = 1.45 if size > 16 else 1.3
    scale = 2.0 * half_span / size

    def colour(x, y):
        return emblem_colour(centre_re - half_span + (x - left) * scale,
                             centre_im + half_span - (y - top) * scale)

    radius = max(2.0, size / 7.0)
    canvas.paint(rounded_rectangle(left, top, left + size, top + size, radius), (20, 14, 60))
    canvas.paint(rounded_rectangle(left + 1, top + 1, left + size - 1, top + size - 1,
                                   radius - 1), colour)


def paint_digit(canvas, digit, fill, outline=INK, centre=(16, 16), reach=1.0):
    """A digit from the bitmap font with an outline, centred on the given point."""
    cells = digit_cells(digit)
    width, height = cells_size(cells)
    left = int(round(centre[0] - width / 2.0))
    top = int(round(centre[1] - height / 2.0))
    canvas.paint(cells_halo(cells, left, top, reach), outline)
    canvas.paint(cells_shape(cells, left, top), fill)


def digit_fill(light, dark, centre_y=16):
    """A vertical gradient over the digit's 14 rows: lighter at the top."""
    return vertical_gradient(light, dark, centre_y - 7, centre_y + 7)


# ---------------------------------------------------------------------------------------------
# 7. The images
# ---------------------------------------------------------------------------------------------


def icon_128(canvas):
    """The application's emblem."""
    paint_emblem(canvas, 0, 0, canvas.size)


def icon_133(canvas):
    """Go: a small copy of the emblem over a soft shadow."""
    canvas.paint(rounded_rectangle(7, 8, 30, 31, 4), (0, 0, 0, 70))
    paint_emblem(canvas, 5, 5, 22)


def panel(canvas, bands):
    """A rounded panel with a dark rim filled with horizontal bands of the given colours."""
    canvas.paint(rounded_rectangle(1, 2, 31, 30, 3), INK)
    inner = rounded_rectangle(2, 3, 30, 29, 2)
    edges = [3 + round(26 * k / len(bands)) for k in range(len(bands) + 1)]
    for colour, y0, y1 in zip(bands, edges, edges[1:]):
        canvas.paint(inner & rectangle(0, y0, 32, y1), colour)


def icon_130(canvas):
    """Drawing 1: the digit 1 over black and white bars."""
    panel(canvas, [BLACK, WHITE, BLACK, WHITE])
    paint_digit(canvas, "1", digit_fill((255, 226, 90), (236, 140, 20)), outline=(96, 40, 0))


def icon_129(canvas):
    """Drawing 2: the digit 2 over red, green and blue bars."""
    panel(canvas, [(226, 36, 36), (40, 184, 60), (40, 80, 226)])
    paint_digit(canvas, "2", digit_fill(WHITE, (214, 220, 232)))


def icon_137(canvas):
    """Drawing 3: the digit 3 in concentric rings."""
    canvas.paint(disc(16, 16, 15.5), INK)
    bands = [(15.0, (236, 112, 30)), (12.5, (255, 200, 60)), (10.0, (236, 112, 30)),
             (8.5, (255, 246, 220))]
    for radius, colour in bands:
        canvas.paint(disc(16, 16, radius), colour)
    canvas.paint(ring(16, 16, 12.0, 12.5), INK)
    canvas.paint(ring(16, 16, 9.5, 10.0), INK)
    paint_digit(canvas, "3", digit_fill((70, 80, 150), (30, 36, 90)), outline=(255, 246, 220),
                reach=0.8)


def icon_138(canvas):
    """Set drawing 4: the digit 4 in an ellipse."""
    canvas.paint(ellipse(16, 16, 15.5, 12.0), INK)
    canvas.paint(ellipse(16, 16, 14.5, 11.0),
                 radial_gradient((120, 220, 200), (20, 130, 130), 12, 10, 18))
    canvas.paint(ellipse(16, 16, 11.5, 8.5) - ellipse(16, 16, 10.7, 7.7), (230, 250, 245))
    paint_digit(canvas, "4", digit_fill(WHITE, (220, 236, 236)))


def icon_142(canvas):
    """Set drawing 5: the digit 5 in arcs, three orbits around the middle."""
    arcs = [(14.0, 30, 290, (220, 60, 140)), (11.0, 200, 100, (60, 120, 230)),
            (14.0, 300, 10, (220, 60, 140))]
    for radius, start, end, colour in arcs:
        canvas.paint(arc(16, 16, radius, 4.0, start, end), INK)
        canvas.paint(arc(16, 16, radius, 2.0, start, end), colour)
    paint_digit(canvas, "5", digit_fill(WHITE, (226, 226, 240)))


def icon_145(canvas):
    """Set drawing 6: the digit 6 with a fan of lines from the lower left corner."""
    colours = [(230, 40, 40), (245, 150, 20), (50, 180, 60), (40, 140, 235), (150, 70, 210)]
    origin = (3.0, 29.0)
    for index, colour in enumerate(colours):
        angle = math.radians(2.0 + 86.0 * index / (len(colours) - 1))
        end = (origin[0] + 26.0 * math.cos(angle), origin[1] - 26.0 * math.sin(angle))
        canvas.paint(stroke([origin, end], 3.0), colour)
    canvas.paint(disc(origin[0], origin[1], 3.0), INK)
    paint_digit(canvas, "6", digit_fill(WHITE, (226, 226, 240)), centre=(19, 15))


def icon_146(canvas):
    """Parquet drawing 4: the digit 4 between two arcs that cross above and below it."""
    blue, orange = (50, 110, 230), (240, 130, 30)
    # Two circles whose common part is an upright almond around the digit; each arc runs a
    # little past the crossing points so that the crossings show.
    left_arc = arc(21.5, 16, 13.0, 3.0, 92, 268)
    right_arc = arc(10.5, 16, 13.0, 3.0, -88, 88)
    top_half = rectangle(0, 0, 32, 16)
    bottom_half = rectangle(0, 16, 32, 32)
    # Over and under: the blue arc lies on top at the upper crossing, the orange one below.
    canvas.paint(grown(left_arc) & bottom_half, INK)
    canvas.paint(left_arc & bottom_half, blue)
    canvas.paint(grown(right_arc), INK)
    canvas.paint(right_arc, orange)
    canvas.paint(grown(left_arc) & top_half, INK)
    canvas.paint(left_arc & top_half, blue)
    paint_digit(canvas, "4", digit_fill(WHITE, (226, 226, 240)))


def grown(shape, reach=1.0):
    """A shape grown by reach, tested on a small ring of points around each sample."""
    contains = shape.contains
    offsets = [(reach * math.cos(k * math.pi / 6), reach * math.sin(k * math.pi / 6))
               for k in range(12)]

    def contains_grown(x, y):
        if contains(x, y):
            return True
        return any(contains(x + dx, y + dy) for dx, dy in offsets)

    x0, y0, x1, y1 = shape.bounds
    return Shape(contains_grown, (x0 - reach, y0 - reach, x1 + reach, y1 + reach))


def icon_147(canvas):
    """Parquet drawing 5: the digit 5 between arcs, two on each side."""
    radius, reach = 16.0, 52.0
    for outer_x, colour in ((2.5, (30, 150, 110)), (7.0, (110, 200, 70))):
        left = arc(outer_x + radius, 16, radius, 2.6, 180 - reach, 180 + reach)
        right = arc(32 - outer_x - radius, 16, radius, 2.6, -reach, reach)
        for shape in (left, right):
            canvas.paint(grown(shape), INK)
            canvas.paint(shape, colour)
    paint_digit(canvas, "5", digit_fill(WHITE, (226, 226, 240)))


def icon_148(canvas):
    """Parquet drawing 6: the digit 6 in arcs, quarter circles around the four corners."""
    colours = [(200, 60, 200), (60, 140, 230)]
    corners = [(0, 0, 270, 360), (32, 0, 180, 270), (0, 32, 0, 90), (32, 32, 90, 180)]
    for cx, cy, start, end in corners:
        for radius, colour in zip((14.0, 9.0), colours):
            band = arc(cx, cy, radius, 3.0, start, end, round_caps=False)
            canvas.paint(grown(band), INK)
            canvas.paint(band, colour)
    paint_digit(canvas, "6", digit_fill(WHITE, (226, 226, 240)))


def icon_131(canvas):
    """Reset: a red cross."""
    cross_a = [(8.0, 8.0), (24.0, 24.0)]
    cross_b = [(24.0, 8.0), (8.0, 24.0)]
    canvas.paint(stroke(cross_a, 8.0) | stroke(cross_b, 8.0), (110, 0, 0))
    canvas.paint(stroke(cross_a, 6.0) | stroke(cross_b, 6.0),
                 vertical_gradient((255, 90, 80), (200, 0, 0), 5, 27))


def icon_143(canvas):
    """Skip: a green check mark."""
    tick = [(6.5, 17.0), (13.0, 23.5), (25.5, 8.5)]
    canvas.paint(stroke(tick, 8.0), (0, 80, 20))
    canvas.paint(stroke(tick, 6.0), vertical_gradient((120, 230, 90), (20, 150, 40), 6, 26))


def icon_134(canvas):
    """Stop: a red octagonal stop sign with the word STOP."""
    canvas.paint(regular_polygon(16, 16, 16.2, 8, 22.5), (90, 0, 0))
    canvas.paint(regular_polygon(16, 16, 15.1, 8, 22.5), WHITE)
    canvas.paint(regular_polygon(16, 16, 13.4, 8, 22.5), (214, 24, 24))
    cells = word_cells(CAPITALS_3X5, "STOP", 1)
    width, height = cells_size(cells)
    canvas.paint(cells_shape(cells, 16 - (width + 1) // 2, 14), WHITE)


def icon_error(canvas):
    """Error: a white cross on a red disc, the box of the start-up error's icon."""
    canvas.paint(disc(16, 16, 15.5), (100, 0, 0))
    canvas.paint(disc(16, 16, 14.5), radial_gradient((250, 90, 80), (190, 10, 10), 12, 11, 18))
    cross_a = [(10.5, 10.5), (21.5, 21.5)]
    cross_b = [(21.5, 10.5), (10.5, 21.5)]
    canvas.paint(stroke(cross_a, 4.0) | stroke(cross_b, 4.0), WHITE)


def icon_149(canvas):
    """Demonstration: the word DEMO in green capitals."""
    cells = word_cells(CAPITALS_7X10, "DEMO", 1)
    width, height = cells_size(cells)
    left, top = (32 - width) // 2, (32 - height) // 2
    canvas.paint(cells_halo(cells, left + 1, top + 1, 1.0), (0, 0, 0, 90))
    canvas.paint(cells_halo(cells, left, top, 1.0), (0, 70, 20))
    canvas.paint(cells_shape(cells, left, top),
                 vertical_gradient((140, 240, 110), (20, 160, 50), top, top + height))


def clock(canvas, ink):
    """A 16 x 16 clock face: rim, four hour marks and the hands at three o'clock."""
    canvas.paint(disc(8, 8, 8.0), ink)
    canvas.paint(disc(8, 8, 6.2), WHITE)
    for x0, y0, x1, y1 in ((7, 2, 9, 3), (7, 13, 9, 14), (2, 7, 3, 9), (13, 7, 14, 9)):
        canvas.paint(rectangle(x0, y0, x1, y1), ink)
    canvas.paint(rectangle(7, 4, 9, 9), ink)
    canvas.paint(rectangle(7, 7, 11, 9), ink)


def bitmap_139(canvas):
    """Normal frame interval: the clock drawn in black."""
    clock(canvas, (16, 16, 16))


def bitmap_140(canvas):
    """Slow frame interval: the clock drawn in red."""
    clock(canvas, (214, 16, 16))


# (file name, size, drawing function) of every image.
IMAGES = [
    ("icon-128.png", 32, icon_128),
    ("icon-128-16.png", 16, icon_128),
    # The emblem in the further sizes of the desktop's icon theme (installed, not embedded).
    ("icon-128-48.png", 48, icon_128),
    ("icon-128-64.png", 64, icon_128),
    ("icon-128-128.png", 128, icon_128),
    ("icon-128-256.png", 256, icon_128),
    ("icon-129.png", 32, icon_129),
    ("icon-130.png", 32, icon_130),
    ("icon-131.png", 32, icon_131),
    ("icon-133.png", 32, icon_133),
    ("icon-134.png", 32, icon_134),
    ("icon-137.png", 32, icon_137),
    ("icon-138.png", 32, icon_138),
    ("icon-142.png", 32, icon_142),
    ("icon-143.png", 32, icon_143),
    ("icon-145.png", 32, icon_145),
    ("icon-146.png", 32, icon_146),
    ("icon-147.png", 32, icon_147),
    ("icon-148.png", 32, icon_148),
    ("icon-149.png", 32, icon_149),
    # The error box's icon, embedded so that the start-up error needs no icon theme.
    ("icon-error.png", 32, icon_error),
    ("bitmap-139.png", 16, bitmap_139),
    ("bitmap-140.png", 16, bitmap_140),
]


# ---------------------------------------------------------------------------------------------
# 8. Main
# ---------------------------------------------------------------------------------------------


def draw(size, function):
    canvas = Canvas(size)
    function(canvas)
    return reduce_palette(canvas.straight_pixels(), canvas.key_colours)


def main(arguments):
    folder = arguments[1] if len(arguments) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, size, function in IMAGES:
        palette, indices = draw(size, function)
        write_indexed_png(os.path.join(folder, name), size, size, palette, indices)
        print("%-16s %2d x %-2d %2d colours" % (name, size, size, len(palette)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
