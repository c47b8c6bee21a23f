#!/usr/bin/env python3
"""Turns the 24-bit bottom-up bitmap we ship into a PNG holding the same
pixels and nothing else: IHDR, IDAT and IEND only, so no gamma, colour
profile or other chunk asks a decoder to change a byte.

    bmp_to_png.py IN.bmp OUT.png
"""
import os
import struct
import sys
import zlib


def read_bmp(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:2] != b'BM':
        sys.exit('bmp_to_png.py: %s: not a bitmap' % path)
    offset, = struct.unpack_from('<I', data, 10)
    width, height, planes, bits, compression = struct.unpack_from('<iiHHI', data, 18)
    if planes != 1 or bits != 24 or compression != 0 or width <= 0 or height <= 0:
        sys.exit('bmp_to_png.py: %s: expected an uncompressed 24-bit bottom-up bitmap' % path)
    stride = (width * 3 + 3) & ~3
    if len(data) < offset + stride * height:
        sys.exit('bmp_to_png.py: %s: %d bytes, too short' % (path, len(data)))
    rows = []
    for y in range(height):
        bgr = data[offset + (height - 1 - y) * stride:][:width * 3]
        rgb = bytearray(width * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    return width, height, rows


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def filtered(row, prior):
    """The five filtered forms of a row; the one whose bytes, read as signed,
    sum smallest usually deflates best."""
    n = len(row)
    left = bytes(3) + row[:-3]
    upleft = bytes(3) + prior[:-3]
    forms = [
        row,
        bytes((row[i] - left[i]) & 255 for i in range(n)),
        bytes((row[i] - prior[i]) & 255 for i in range(n)),
        bytes((row[i] - ((left[i] + prior[i]) >> 1)) & 255 for i in range(n)),
        bytes((row[i] - paeth(left[i], prior[i], upleft[i])) & 255 for i in range(n)),
    ]
    cost = [sum(b if b < 128 else 256 - b for b in f) for f in forms]
    kind = cost.index(min(cost))
    return bytes([kind]) + forms[kind]


def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xFFFFFFFF)


def main():
    if len(sys.argv) != 3:
        print('usage: bmp_to_png.py IN.bmp OUT.png', file=sys.stderr)
        return 2
    width, height, rows = read_bmp(sys.argv[1])
    prior = bytes(width * 3)
    raw = bytearray()
    for row in rows:
        raw += filtered(row, prior)
        prior = row
    png = (b'\x89PNG\r\n\x1a\n'
           + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
           + chunk(b'IDAT', zlib.compress(bytes(raw), 9))
           + chunk(b'IEND', b''))
    out = sys.argv[2]
    with open(out + '.tmp', 'wb') as f:
        f.write(png)
    os.replace(out + '.tmp', out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
