#!/usr/bin/env python3
"""Draws the installer's pictures: the wizard's side picture (129 x 240, 16 colours) and the
program icon (32 x 32). Writes side.png and setup.png beside this script.

Run again after changing a drawing; the PNG files are committed."""
import os
import struct
import zlib

# The 16 colours of the classic VGA palette.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Canvas:
    def __init__(self, width, height, ground):
        self.width, self.height = width, height
        self.pixels = [[ground] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = colour

    def rect(self, x1, y1, x2, y2, colour):
        """Fills x1..x2-1, y1..y2-1."""
        for y in range(y1, y2):
            for x in range(x1, x2):
                self.put(x, y, colour)

    def frame(self, x1, y1, x2, y2, light, dark):
        """A one-pixel bevel: light top and left, dark bottom and right."""
        for x in range(x1, x2):
            self.put(x, y1, light)
            self.put(x, y2 - 1, dark)
        for y in range(y1, y2):
            self.put(x1, y, light)
            self.put(x2 - 1, y, dark)

    def disc(self, cx, cy, r, colour):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.put(x, y, colour)

    def ring(self, cx, cy, r, colour):
        for y in range(cy - r - 1, cy + r + 2):
            for x in range(cx - r - 1, cx + r + 2):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if (r - 0.5) ** 2 <= d <= (r + 0.5) ** 2:
                    self.put(x, y, colour)

    def line(self, x1, y1, x2, y2, colour):
        steps = max(abs(x2 - x1), abs(y2 - y1), 1)
        for i in range(steps + 1):
            self.put(round(x1 + (x2 - x1) * i / steps), round(y1 + (y2 - y1) * i / steps), colour)

    def png(self, path):
        raw = b"".join(b"\0" + bytes(row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 3, 0, 0, 0)
        palette = b"".join(bytes(c) for c in PALETTE)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"PLTE", palette))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


def computer(c, x, y):
    """A monitor on a desktop case with a keyboard; (x, y) is the monitor's top left."""
    c.rect(x, y, x + 70, y + 54, SILVER)
    c.frame(x, y, x + 70, y + 54, WHITE, GREY)
    c.rect(x + 6, y + 5, x + 64, y + 44, BLACK)
    c.rect(x + 8, y + 7, x + 62, y + 42, NAVY)
    # a window on the screen
    c.rect(x + 14, y + 12, x + 52, y + 36, SILVER)
    c.rect(x + 14, y + 12, x + 52, y + 16, BLUE)
    c.rect(x + 18, y + 26, x + 48, y + 30, TEAL)
    c.rect(x + 18, y + 26, x + 36, y + 30, NAVY)
    c.put(x + 60, y + 48, LIME)
    c.rect(x + 25, y + 54, x + 45, y + 58, GREY)
    # the case
    c.rect(x - 6, y + 58, x + 76, y + 74, SILVER)
    c.frame(x - 6, y + 58, x + 76, y + 74, WHITE, GREY)
    c.rect(x + 40, y + 62, x + 68, y + 65, BLACK)
    c.rect(x + 40, y + 67, x + 68, y + 70, GREY)
    c.put(x + 2, y + 66, RED)
    # the keyboard
    c.rect(x - 2, y + 78, x + 72, y + 88, SILVER)
    c.frame(x - 2, y + 78, x + 72, y + 88, WHITE, GREY)
    for row in range(2):
        for key in range(11):
            c.rect(x + 1 + key * 6, y + 80 + row * 4, x + 5 + key * 6, y + 83 + row * 4, GREY)


def software_box(c, x, y):
    """A boxed product seen from the front, with its side."""
    w, h = 46, 62
    c.rect(x + w, y + 4, x + w + 8, y + h + 4, MAROON)
    for i in range(8):
        c.line(x + w + i, y + 4 - (4 - i // 2), x + w + i, y + 4, MAROON)
    c.rect(x + 4, y, x + w + 8, y + 4, RED)
    c.rect(x, y + 4, x + w, y + h + 4, RED)
    c.frame(x, y + 4, x + w, y + h + 4, YELLOW, MAROON)
    c.rect(x + 5, y + 12, x + w - 5, y + 34, NAVY)
    c.disc(x + w // 2, y + 23, 8, AQUA)
    c.disc(x + w // 2, y + 23, 2, NAVY)
    c.rect(x + 6, y + 42, x + w - 6, y + 45, YELLOW)
    c.rect(x + 6, y + 49, x + w - 12, y + 51, WHITE)
    c.rect(x + 6, y + 55, x + w - 18, y + 57, WHITE)


def diskette(c, x, y, body):
    c.rect(x, y, x + 24, y + 24, body)
    c.rect(x + 6, y, x + 18, y + 8, SILVER)
    c.rect(x + 13, y + 1, x + 16, y + 7, BLACK)
    c.rect(x + 4, y + 12, x + 20, y + 24, WHITE)
    c.rect(x + 6, y + 15, x + 18, y + 16, NAVY)
    c.rect(x + 6, y + 18, x + 15, y + 19, NAVY)
    c.put(x + 1, y + 22, BLACK)


def cd(c, cx, cy):
    c.disc(cx, cy, 17, SILVER)
    c.disc(cx, cy, 13, WHITE)
    for x, y, colour in ((-7, -6, AQUA), (6, 5, FUCHSIA), (-5, 7, YELLOW), (7, -5, LIME)):
        c.disc(cx + x, cy + y, 3, colour)
    c.disc(cx, cy, 5, SILVER)
    c.disc(cx, cy, 2, TEAL)
    c.ring(cx, cy, 17, GREY)


def side_picture():
    c = Canvas(129, 240, TEAL)
    # a soft horizon and a floor for the things to stand on
    c.rect(0, 150, 129, 240, NAVY)
    for y in range(150, 240, 6):
        c.rect(0, y, 129, y + 1, BLUE)
    computer(c, 28, 22)
    software_box(c, 8, 140)
    diskette(c, 72, 170, BLACK)
    diskette(c, 84, 182, BLUE)
    cd(c, 88, 148)
    return c


def icon():
    c = Canvas(32, 32, TEAL)
    c.rect(3, 3, 29, 21, SILVER)
    c.frame(3, 3, 29, 21, WHITE, GREY)
    c.rect(6, 6, 26, 18, NAVY)
    c.rect(8, 8, 24, 11, AQUA)
    c.rect(1, 23, 31, 29, SILVER)
    c.frame(1, 23, 31, 29, WHITE, GREY)
    c.rect(18, 25, 28, 27, BLACK)
    c.put(4, 26, RED)
    return c


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    side_picture().png(os.path.join(here, "side.png"))
    icon().png(os.path.join(here, "setup.png"))
