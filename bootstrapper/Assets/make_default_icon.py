"""Draws the bootstrapper's default window icon and writes it as a multi-size .ico file.

Usage: make_default_icon.py <output.ico>
Standard library only. The picture: a rounded square with a vertical blue-to-teal gradient and a
white "play" triangle. Images of 16, 32, 48, 64, 128 and 256 pixels, 32-bit BGRA bitmaps.
"""
import os
import struct
import sys

SIZES = (16, 32, 48, 64, 128, 256)
SAMPLES = 3  # per axis, for smooth edges


def inside_rounded_square(x, y, radius):
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_triangle(x, y):
    # Pointing right, centred slightly right of the middle.
    ax, ay, bx, by, px, py = 0.36, 0.26, 0.36, 0.74, 0.76, 0.5
    if x < ax:
        return False
    half = (by - ay) / 2 * (px - x) / (px - ax)
    return abs(y - py) <= half


def pixel(size, col, row):
    covered = white = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (col + (sx + 0.5) / SAMPLES) / size
            y = (row + (sy + 0.5) / SAMPLES) / size
            if inside_rounded_square(x, y, 0.2):
                covered += 1
                white += inside_triangle(x, y)
    n = SAMPLES * SAMPLES
    if covered == 0:
        return (0, 0, 0, 0)
    t = row / max(size - 1, 1)
    base = (int(40 + 10 * t), int(90 + 80 * t), int(200 - 40 * t))  # RGB: blue to teal
    w = white / covered
    rgb = tuple(int(c * (1 - w) + 255 * w) for c in base)
    return rgb + (int(255 * covered / n),)


def bitmap(size):
    rows = []
    for row in reversed(range(size)):  # bottom-up
        line = bytearray()
        for col in range(size):
            r, g, b, a = pixel(size, col, row)
            line += bytes((b, g, r, a))
        rows.append(bytes(line))
    mask_stride = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + bytes(mask_stride * size)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    images = [bitmap(s) for s in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        edge = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", edge, edge, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1] + ".tmp", "wb") as f:
        f.write(out)
    os.replace(sys.argv[1] + ".tmp", sys.argv[1])


if __name__ == "__main__":
    main()
