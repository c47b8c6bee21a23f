"""Runs the X11 allocation test (x11_alloc_test.cpp) on a private X server
with no window manager, in an empty home and the tests' fonts, its clock
started at 10:08:00 and ten times as fast, so the second hand crosses the
label within five seconds. Exits with the program's status."""

import argparse
import os
import subprocess
import sys

import desktop_harness
from desktop_harness import LIBFAKETIME, Desktop, clean_tree


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    desktop_harness.FONT_CONFIG = desktop_harness.font_config(work, "Liberation Sans")
    desktop = Desktop(window_manager=False)
    try:
        env = desktop.base_env(TZ="UTC", QT_QPA_PLATFORM="xcb", LD_PRELOAD=LIBFAKETIME,
                               FAKETIME="@2026-12-15 10:08:00 x10", **clean_tree(os.path.join(work, "tree")))
        return subprocess.run([args.program], env=env, cwd=work, timeout=120).returncode
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
