#!/usr/bin/env python3
"""Draws the installer's cursor and icon and writes them beside this script.

Hand.cur     the pointing hand of the support link: one 32x32 monochrome
             image, hot spot (0, 0), the tip of the index finger.
Quarnel.ico  the program icon: 32x32 and 16x16 images in 16 colours.

Both files are committed; run this again only after changing a drawing.
The output is the same on every run (no dates, no randomness).
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The hand: '#' black, 'o' white, '.' transparent. Rows are padded to 32x32
# with transparent pixels.
HAND = """
####
#oo#
#oo#
#oo#
#oo#
#oo###
#oo#oo###
#oo#oo#oo###
#oo#oo#oo#oo#
#oo#oo#oo#oo#
#ooooooooooo#.##
#ooooooooooo##oo#
#ooooooooooo#oo#
#oooooooooooooo#
#ooooooooooooo#
.#ooooooooooo#
..#oooooooooo#
...#oooooooo#
...#oooooooo#
...##########
"""

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, NAVY, GRAY, SILVER, BLUE, YELLOW, WHITE = 0, 4, 8, 7, 12, 11, 15
TRANSPARENT = None


def bitmap_info(width, height, bit_count, colours, image_size):
    # Icon and cursor images carry twice their height: the colour image and
    # the transparency mask stacked.
    return struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bit_count, 0,
                       image_size, 0, 0, colours, 0)


def row_bytes(bits):
    return ((bits + 31) // 32) * 4


def pack_bits(values, bits_per_pixel):
    """One bitmap row, most significant bits first, padded to 4 bytes."""
    out = bytearray(row_bytes(len(values) * bits_per_pixel))
    per_byte = 8 // bits_per_pixel
    for i, v in enumerate(values):
        shift = 8 - bits_per_pixel * (i % per_byte + 1)
        out[i // per_byte] |= v << shift
    return bytes(out)


def cursor():
    rows = [line.ljust(32, ".") for line in HAND.strip("\n").split("\n")]
    rows += ["." * 32] * (32 - len(rows))
    xor = b"".join(pack_bits([1 if c == "o" else 0 for c in r], 1) for r in reversed(rows))
    mask = b"".join(pack_bits([1 if c == "." else 0 for c in r], 1) for r in reversed(rows))
    colours = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    image = bitmap_info(32, 32, 1, 2, len(xor) + len(mask)) + colours + xor + mask
    hot_x, hot_y = 0, 0
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, hot_x, hot_y, len(image), 6 + 16)
    return header + entry + image


def draw_icon(size):
    """The program icon: a grey chip with a yellow down arrow, in a box."""
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    s = size / 32.0

    def fill(x0, y0, x1, y1, colour):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                pixels[y][x] = colour

    # The driver chip with its pins.
    for i in range(4):
        fill(8 + i * 5, 1, 10 + i * 5, 5, SILVER)
    fill(5, 4, 27, 13, NAVY)
    fill(7, 6, 25, 11, BLUE)
    # The arrow into the box.
    fill(13, 13, 19, 20, YELLOW)
    for step in range(5):
        fill(9 + step, 20 + step, 23 - step, 21 + step, YELLOW)
    # The box.
    fill(2, 22, 30, 31, BLACK)
    fill(3, 23, 29, 30, GRAY)
    fill(3, 23, 29, 24, WHITE)
    fill(12, 23, 20, 25, YELLOW)
    return pixels


def icon_image(size):
    pixels = draw_icon(size)
    rows = list(reversed(pixels))
    xor = b"".join(pack_bits([0 if p is None else p for p in r], 4) for r in rows)
    mask = b"".join(pack_bits([1 if p is None else 0 for p in r], 1) for r in rows)
    colours = b"".join(struct.pack("<4B", b, g, r, 0) for (r, g, b) in PALETTE)
    return bitmap_info(size, size, 4, 16, len(xor) + len(mask)) + colours + xor + mask


def icon():
    images = [icon_image(32), icon_image(16)]
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in zip((32, 16), images):
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return header + entries + b"".join(images)


def main():
    with open(os.path.join(HERE, "Hand.cur"), "wb") as f:
        f.write(cursor())
    with open(os.path.join(HERE, "Quarnel.ico"), "wb") as f:
        f.write(icon())


if __name__ == "__main__":
    main()
