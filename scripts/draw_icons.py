#!/usr/bin/env python3
"""Draws NimbraDock's application icons and writes them into icons/:

    128x128.png, 128x128@2x.png   the application icons (window icon, tray icon's source)
    nimbradock.ico                the same picture at 16..256 pixels, the Windows executable's icon

The picture: a rounded tile in deep blue, the dock's bar across its top edge with three cards,
and below it two windows side by side, the split the dock arranges. Each size is drawn from the
shapes themselves (no scaling of a bitmap), with 4 x 4 samples a pixel for smooth edges.
Standard library only; run it again after changing the picture and commit the files it writes.
"""

import os
import struct
import sys
import zlib

SAMPLES = 4  # per axis and pixel

# Colours, RGBA 0..255.
TILE_TOP = (32, 58, 128)
TILE_BOTTOM = (14, 26, 66)
BAR = (236, 242, 255)
CARD = (60, 110, 220)
CARD_ACTIVE = (255, 170, 40)
WINDOW = (190, 210, 250)
WINDOW_TITLE = (120, 156, 236)


def rounded_rect(x0, y0, x1, y1, radius):
    """A point-in-shape test for a rectangle with rounded corners, in unit coordinates."""
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def layers():
    """(shape, colour function) from back to front; coordinates are fractions of the icon."""
    def tile_colour(_x, y):
        return tuple(round(t + (b - t) * y) for t, b in zip(TILE_TOP, TILE_BOTTOM))

    def solid(colour):
        return lambda _x, _y: colour

    shapes = [(rounded_rect(0.04, 0.04, 0.96, 0.96, 0.2), tile_colour),
              (rounded_rect(0.12, 0.13, 0.88, 0.33, 0.06), solid(BAR))]
    for i, colour in enumerate((CARD_ACTIVE, CARD, CARD)):
        left = 0.17 + i * 0.16
        shapes.append((rounded_rect(left, 0.17, left + 0.12, 0.29, 0.025), solid(colour)))
    for left, right in ((0.12, 0.485), (0.515, 0.88)):
        shapes.append((rounded_rect(left, 0.40, right, 0.86, 0.045), solid(WINDOW)))
        shapes.append((rounded_rect(left, 0.40, right, 0.49, 0.045), solid(WINDOW_TITLE)))
        shapes.append((rounded_rect(left, 0.46, right, 0.49, 0.0), solid(WINDOW_TITLE)))
    return shapes


def render(size):
    """Straight (not premultiplied) RGBA rows of the icon at `size` pixels."""
    shapes = layers()
    rows = []
    step = 1.0 / (size * SAMPLES)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            red = green = blue = alpha = 0.0
            for sy in range(SAMPLES):
                y = (py * SAMPLES + sy + 0.5) * step
                for sx in range(SAMPLES):
                    x = (px * SAMPLES + sx + 0.5) * step
                    colour = None
                    for inside, paint in shapes:
                        if inside(x, y):
                            colour = paint(x, y)
                    if colour is not None:
                        red += colour[0]
                        green += colour[1]
                        blue += colour[2]
                        alpha += 1
            if alpha:
                row += bytes((round(red / alpha), round(green / alpha), round(blue / alpha),
                              round(255 * alpha / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def ico(images):
    """An icon file whose entries are PNG pictures (read by Windows Vista and later)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    directory = b""
    data = b""
    for size, picture in images:
        dimension = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dimension, dimension, 0, 0, 1, 32, len(picture), offset + len(data))
        data += picture
    return header + directory + data


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "icons")
    os.makedirs(out, exist_ok=True)
    pictures = {size: png(size, render(size)) for size in (16, 24, 32, 48, 64, 128, 256)}
    with open(os.path.join(out, "128x128.png"), "wb") as f:
        f.write(pictures[128])
    with open(os.path.join(out, "128x128@2x.png"), "wb") as f:
        f.write(pictures[256])
    with open(os.path.join(out, "nimbradock.ico"), "wb") as f:
        f.write(ico(sorted(pictures.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
