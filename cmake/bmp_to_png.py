#!/usr/bin/env python3
"""Turns the 24-bit bitmap we ship into a PNG holding the same pixels and
nothing else: Pillow writes IHDR, IDAT and IEND only, so no gamma, colour
profile or other chunk asks a decoder to change a byte.

    bmp_to_png.py IN.bmp OUT.png
"""
import os
import sys

from PIL import Image, UnidentifiedImageError


def main():
    if len(sys.argv) != 3:
        print('usage: bmp_to_png.py IN.bmp OUT.png', file=sys.stderr)
        return 2
    source, out = sys.argv[1:]
    try:
        with Image.open(source, formats=['BMP']) as image:
            if image.mode != 'RGB' or image.info.get('compression', 0) != 0:
                print('bmp_to_png.py: %s: %s, expected an uncompressed 24-bit bitmap' % (source, image.mode),
                      file=sys.stderr)
                return 1
            image.load()
            image.save(out + '.tmp', 'PNG', optimize=True)
    except (OSError, UnidentifiedImageError) as e:
        print('bmp_to_png.py: %s: %s' % (source, e), file=sys.stderr)
        return 1
    os.replace(out + '.tmp', out)
    return 0


if __name__ == '__main__':
    sys.exit(main())
