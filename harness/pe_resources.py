"""A Windows program's resources, as wrestool (icoutils) extracts them, and
its version information: the PE check and the package tests read both.
"""

import struct
import subprocess


def resource(exe, rtype, name):
    out = subprocess.run(["wrestool", "-x", "--raw", "--type=" + str(rtype), "--name=" + str(name), exe],
                         capture_output=True).stdout
    return out


def parse_version_node(data, pos):
    """One node of a VS_VERSIONINFO tree: (key, value bytes, children, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    p = pos + 6
    key_end = p
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[p:key_end].decode("utf-16-le")
    p = (key_end + 2 + 3) & ~3
    size = value_length * 2 if value_type == 1 else value_length
    value = data[p:p + size]
    p = (p + size + 3) & ~3
    children = []
    while p + 6 <= end:
        child = parse_version_node(data, p)
        children.append(child)
        p = (child[3] + 3) & ~3
    return key, value, children, end


def file_version(exe):
    """The file version in `exe`'s fixed version information, as "a.b.c.d"; None where it has none."""
    data = resource(exe, 16, 1)
    if not data:
        return None
    _, value, _, _ = parse_version_node(data, 0)
    signature, _, file_ms, file_ls = struct.unpack_from("<IIII", value, 0)
    if signature != 0xFEEF04BD:
        return None
    return "%d.%d.%d.%d" % (file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF)
