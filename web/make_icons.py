#!/usr/bin/env python3
"""Draws the web app's icons (a ball on a pitch) as PNG files at build time.

  make_icons.py DIR     writes DIR/icon-192.png and DIR/icon-512.png

The picture keeps to the middle 80% of the square, so the same files serve as
"maskable" icons that a phone crops to its own shape."""
import math
import os
import struct
import sys
import zlib


def pixel(x, y, n):
    """The colour (r, g, b) at pixel centre (x, y) of an n x n icon."""
    u, v = (x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5
    # The pitch: green stripes, a white line across the bottom third.
    stripe = int((v + 0.5) * 8) % 2
    col = (40, 140, 60) if stripe else (48, 156, 68)
    if abs(v - 0.30) < 0.012:
        col = (235, 245, 235)
    # The ball: white with dark patches, lit from the top left, and its shadow.
    r = 0.27
    sx, sy = u - 0.03, v - 0.24
    if (sx / 1.6) ** 2 + (sy / 0.45) ** 2 < r * r * 0.35:
        col = tuple(int(c * 0.6) for c in col)
    d = math.hypot(u, v + 0.02)
    if d < r:
        # Patches: the points nearest a pentagon's corners (a stylised football).
        ang = math.atan2(v + 0.02, u)
        rr = d / r
        patch = rr < 0.32 or (0.62 < rr < 0.95 and math.cos(5 * ang) > 0.55)
        shade = 0.78 + 0.22 * max(0.0, 1 - math.hypot(u + 0.1, v + 0.12) / r)
        base = (40, 40, 48) if patch else (250, 250, 250)
        col = tuple(min(255, int(c * shade)) for c in base)
        if d > r - 0.012:
            col = (30, 30, 36)
    return col


def png(n):
    rows = bytearray()
    for y in range(n):
        rows.append(0)
        for x in range(n):
            # 2 x 2 samples a pixel smooth the edges.
            acc = [0, 0, 0]
            for dy in (-0.25, 0.25):
                for dx in (-0.25, 0.25):
                    c = pixel(x + dx, y + dy, n)
                    for i in range(3):
                        acc[i] += c[i]
            rows.extend(int(a / 4) for a in acc)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', n, n, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in (192, 512):
        path = os.path.join(out, 'icon-%d.png' % n)
        data = png(n)
        old = open(path, 'rb').read() if os.path.exists(path) else None
        if old != data:  # an unchanged icon keeps its date (and its compressed copy)
            with open(path + '.tmp', 'wb') as f:
                f.write(data)
            os.replace(path + '.tmp', path)


if __name__ == '__main__':
    main()
