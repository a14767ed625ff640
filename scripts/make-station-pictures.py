#!/usr/bin/env python3
"""Draws the pictures that come with the station into data/ (run from anywhere):

- goniometro1024_BN.bmp: a black-and-white goniometer, 1024 x 768, 1 bit per pixel; white
  lines on black, so it inverts the camera picture where it is mixed in by exclusive-or.
- "Offline camera.bmp": the picture the offline camera plays, 1024 x 768, 8 bits per pixel:
  a back-lit tool entering from the right, its cutting edge near the picture centre, with a
  three-pixel blurred border of tip-coloured pixels so the focus gauge has something to read.
"""
import math
import os
import struct

W, H = 1024, 768
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def write_bmp(path, pixels, palette, bits):
    """pixels: rows top to bottom of palette indexes; bits 1 or 8."""
    row_bytes = ((W * bits + 31) // 32) * 4
    body = bytearray()
    for y in range(H - 1, -1, -1):  # bottom-up rows
        row = pixels[y]
        if bits == 8:
            line = bytearray(row)
        else:
            line = bytearray((W + 7) // 8)
            for x, v in enumerate(row):
                if v:
                    line[x >> 3] |= 0x80 >> (x & 7)
        line += b"\0" * (row_bytes - len(line))
        body += line
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    offset = 14 + 40 + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(body), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, bits, 0, len(body), 2835, 2835, len(palette), 0)
    with open(path, "wb") as f:
        f.write(header + info + pal + body)


# A 5 x 7 font for the scale numbers.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def goniometer():
    img = [[0] * W for _ in range(H)]
    cx, cy = W // 2, H // 2

    def dot(x, y):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < W and 0 <= y < H:
            img[y][x] = 1

    def ray(angle_deg, r0, r1):
        a = math.radians(angle_deg)
        steps = int(abs(r1 - r0) * 1.5) + 1
        for i in range(steps + 1):
            r = r0 + (r1 - r0) * i / steps
            dot(cx + r * math.cos(a), cy - r * math.sin(a))

    def text(s, x, y, scale=2):
        for k, ch in enumerate(s):
            for j, line in enumerate(FONT[ch]):
                for i, bit in enumerate(line):
                    if bit == "1":
                        for dy in range(scale):
                            for dx in range(scale):
                                dot(x + (k * 6 + i) * scale + dx, y + j * scale + dy)

    for r in (280, 340):
        for i in range(int(2 * math.pi * r * 1.5)):
            a = i / (r * 1.5)
            dot(cx + r * math.cos(a), cy - r * math.sin(a))
    for d in range(360):
        length = 45 if d % 10 == 0 else (30 if d % 5 == 0 else 15)
        ray(d, 340 - length, 340)
    for d in range(0, 360, 15):
        ray(d, 60, 280)
    for d in range(0, 360, 10):
        label = str(d if d <= 180 else 360 - d)
        a = math.radians(d)
        r = 358
        w = len(label) * 12
        text(label, cx + r * math.cos(a) - w / 2, cy - r * math.sin(a) - 7)
    ray(0, 0, 60)
    ray(90, 0, 60)
    ray(180, 0, 60)
    ray(270, 0, 60)
    return img


def offline_picture():
    # Palette: 0 back light, 1 tool body (dark, no blue), 2 blurred border (tip colour).
    palette = [(232, 232, 228), (90, 70, 0), (175, 120, 0)]
    img = [[0] * W for _ in range(H)]
    top, bottom, nose = 220, 560, 540
    for y in range(top, bottom + 1):
        # The tool's left edge: a 45 degree chamfer at the top, then straight down.
        left = nose + max(0, 60 - (y - top))
        for x in range(left, W):
            img[y][x] = 1
        for x in range(max(left - 3, 0), left):
            img[y][x] = 2
    return img, palette


def main():
    os.makedirs(ROOT, exist_ok=True)
    write_bmp(os.path.join(ROOT, "goniometro1024_BN.bmp"), goniometer(), [(0, 0, 0), (255, 255, 255)], 1)
    img, palette = offline_picture()
    write_bmp(os.path.join(ROOT, "Offline camera.bmp"), img, palette, 8)


if __name__ == "__main__":
    main()
