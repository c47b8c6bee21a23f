#!/usr/bin/env python3
"""Packs files into a zip whose bytes depend on their contents alone: the
entries in the order given, each dated DATE (YYYY-MM-DD), with no owner,
permission or extra field.

    portable_zip.py OUT.zip DATE NAME=FILE...
"""
import datetime
import os
import sys
import zipfile

USAGE = "usage: portable_zip.py OUT.zip YYYY-MM-DD NAME=FILE..."


def day(text):
    try:
        return datetime.date.fromisoformat(text) if len(text) == 10 else None
    except ValueError:
        return None


def main(argv):
    if len(argv) < 4 or day(argv[2]) is None:
        print(USAGE, file=sys.stderr)
        return 2
    out = argv[1]
    date = day(argv[2]).timetuple()[:6]
    entries = []
    for arg in argv[3:]:
        name, sep, path = arg.partition("=")
        if not sep or not name or not path or name.startswith("/") or "\\" in name or ".." in name.split("/"):
            print(USAGE, file=sys.stderr)
            return 2
        entries.append((name, path))
    tmp = "%s.tmp-%d" % (out, os.getpid())
    try:
        with zipfile.ZipFile(tmp, "w") as z:
            for name, path in entries:
                with open(path, "rb") as f:
                    data = f.read()
                info = zipfile.ZipInfo(name, date_time=date)
                info.create_system = 0  # MS-DOS: plain attributes, the way Windows writes them
                info.external_attr = 0x20  # archive
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, data, compresslevel=9)
        os.replace(tmp, out)
    except (OSError, ValueError) as e:
        if os.path.exists(tmp):
            os.remove(tmp)
        print("portable_zip.py: %s: %s" % (getattr(e, "filename", None) or out, getattr(e, "strerror", None) or e),
              file=sys.stderr)
        return 1
    print("%s: %d bytes" % (out, os.path.getsize(out)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
