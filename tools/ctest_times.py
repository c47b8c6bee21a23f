#!/usr/bin/env python3
"""Prints how long a ctest run took beside the sum of its tests' own times,
and its longest tests, from the JUnit file ctest wrote.

    ctest_times.py CTEST_JUNIT_XML STARTED_EPOCH_SECONDS
"""

import sys
import time
import xml.etree.ElementTree as ET


def main():
    if len(sys.argv) != 3:
        print("usage: ctest_times.py CTEST_JUNIT_XML STARTED_EPOCH_SECONDS", file=sys.stderr)
        return 2
    try:
        cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
        started = float(sys.argv[2])
    except (OSError, ET.ParseError, ValueError) as e:
        print("ctest_times: %s: %s" % (sys.argv[1], e), file=sys.stderr)
        return 1
    real = time.time() - started
    times = sorted(((float(c.get("time", 0)), c.get("name", "?")) for c in cases), reverse=True)
    total = sum(t for t, _ in times)
    print("ctest: %d tests, %.0f s of their own time in %.0f s real (%.2f x)" % (
        len(times), total, real, real / total if total else 0))
    for t, name in times[:10]:
        print("  %6.1f s  %s" % (t, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
