#!/usr/bin/env python3
"""Draws the About box's 64 x 48 photograph: a frame of Kelvo's own set view.

The picture is the Mandelbrot set of z -> z^2 + c coloured by escape as the set view's
second drawing colours it: eight pastel colours by (escape iteration + 3) & 7 over a
32-iteration limit; the set itself is dark blue so that it stands out. Every pixel is the
mean of four by four samples. It is written as a 24-bit PNG with the standard library only.

Usage: python3 draw_photograph.py [output-file]   (default: photograph.png beside this script)
"""

import os
import struct
import sys
import zlib

WIDTH, HEIGHT = 64, 48
SAMPLES = 4
ITERATIONS = 32
# The part of the parameter plane shown: centre and width (the height follows the 4:3 shape).
CENTRE_X, CENTRE_Y, SPAN_X = -0.65, 0.0, 3.0
ESCAPE_COLOURS = [0x8080FF, 0x80C0FF, 0x80FFC0, 0x80FF80, 0xC0FF80, 0xFFC080, 0xFF8080, 0xFF80C0]
INSIDE_COLOUR = 0x203060


def colour_at(cx, cy):
    """The colour of one parameter: by its escape iteration, or the inside colour."""
    zx = zy = 0.0
    for iteration in range(ITERATIONS):
        zx, zy = zx * zx - zy * zy + cx, 2.0 * zx * zy + cy
        if zx * zx + zy * zy > 4.0:
            return ESCAPE_COLOURS[(iteration + 3) & 7]
    return INSIDE_COLOUR


def draw():
    """Rows of (r, g, b) tuples, top row first."""
    span_y = SPAN_X * HEIGHT / WIDTH
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            total = [0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cx = CENTRE_X + ((x + (sx + 0.5) / SAMPLES) / WIDTH - 0.5) * SPAN_X
                    cy = CENTRE_Y - ((y + (sy + 0.5) / SAMPLES) / HEIGHT - 0.5) * span_y
                    colour = colour_at(cx, cy)
                    total[0] += colour >> 16
                    total[1] += (colour >> 8) & 0xFF
                    total[2] += colour & 0xFF
            count = SAMPLES * SAMPLES
            row.append(tuple((channel + count // 2) // count for channel in total))
        rows.append(row)
    return rows


def png_chunk(tag, data):
    crc = zlib.crc32(tag + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", crc)


def write_png(path, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter type 0: the row is stored as it is
        for pixel in row:
            raw.extend(pixel)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)  # 8-bit RGB
    with open(path, "wb") as output:
        output.write(b"\x89PNG\r\n\x1a\n")
        output.write(png_chunk(b"IHDR", header))
        output.write(png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        output.write(png_chunk(b"IEND", b""))


def main():
    default = os.path.join(os.path.dirname(os.path.abspath(__file__)), "photograph.png")
    path = sys.argv[1] if len(sys.argv) > 1 else default
    write_png(path, draw())


if __name__ == "__main__":
    main()
