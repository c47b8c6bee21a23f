"""Pictures as the tests and benchmarks compare them, on Linux and under
Wine alike: read from and written to files (ImageMagick's convert), cropped,
the frame tool's picture of a time, and the exact comparison with the
pixels that differ kept for a look.

Pictures are (width, height, bytes RGB); rectangles are (x, y, width, height).
"""

import os
import re
import subprocess


def read_picture(path, crop=None):
    """A picture file's pixels, or those of the rectangle `crop` of it."""
    argv = ["convert", path]
    if crop:
        x, y, w, h = crop
        argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    data = subprocess.run(argv + ["-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
    # P6, width, height, maxval, each after white space, then the samples.
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
    if not match:
        raise AssertionError(f"{path}: convert gave no 8-bit PPM")
    return int(match.group(1)), int(match.group(2)), data[match.end():]


def write_picture(path, picture):
    w, h, rgb = picture
    subprocess.run(["convert", "ppm:-", path], input=b"P6\n%d %d\n255\n" % (w, h) + rgb, check=True)
    return path


def crop_picture(picture, rect):
    w, _, data = picture
    x, y, cw, ch = rect
    return cw, ch, b"".join(data[((y + r) * w + x) * 3:((y + r) * w + x + cw) * 3] for r in range(ch))


def frame_picture(frame_tool, time_text, size, out, face=None):
    """The frame tool's picture of `time_text` (HH:MM:SS) at `size` (w, h)."""
    argv = [frame_tool, "--time", time_text, "--size", "%dx%d" % size, "--out", out]
    if face:
        argv += ["--face", face]
    subprocess.run(argv, check=True)
    return out


def _masked(picture, masks):
    w, h, data = picture
    out = bytearray(data)
    for (x, y, mw, mh) in masks:
        lo, hi = max(x, 0), min(x + mw, w)
        for row in range(max(y, 0), min(y + mh, h)):
            if hi > lo:
                out[(row * w + lo) * 3:(row * w + hi) * 3] = bytes((hi - lo) * 3)
    return out


def same_picture(actual, expected, masks=()):
    """Whether two pictures are equal outside the rectangles `masks`."""
    return actual[:2] == expected[:2] and _masked(actual, masks) == _masked(expected, masks)


def differences(actual, expected, masks=()):
    """How many pixels differ between two pictures outside the rectangles
    `masks`, and the first of them as (x, y); different sizes count as all."""
    aw, ah, _ = actual
    if (aw, ah) != expected[:2]:
        return max(aw * ah, 1), None
    a, e = _masked(actual, masks), _masked(expected, masks)
    if a == e:
        return 0, None
    count, first, row = 0, None, aw * 3
    for y in range(ah):
        if a[y * row:(y + 1) * row] == e[y * row:(y + 1) * row]:
            continue
        for x in range(aw):
            i = y * row + x * 3
            if a[i:i + 3] != e[i:i + 3]:
                count += 1
                first = first or (x, y)
    return count, first


def keep_mismatch(work, name, actual, expected, masks=()):
    """Writes the actual picture and one marking in magenta where it
    differs from `expected` into `work`; returns both files' names."""
    os.makedirs(work, exist_ok=True)
    actual_path = write_picture(os.path.join(work, name + "-actual.png"), actual)
    w, h, data = actual
    diff = bytearray(data)
    if (w, h) == expected[:2]:
        a, e = _masked(actual, masks), _masked(expected, masks)
        for i in range(0, len(a), 3):
            if a[i:i + 3] != e[i:i + 3]:
                diff[i:i + 3] = b"\xff\x00\xff"
    diff_path = write_picture(os.path.join(work, name + "-diff.png"), (w, h, bytes(diff)))
    return actual_path, diff_path
