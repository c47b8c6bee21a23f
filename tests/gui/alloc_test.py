"""Runs the allocation test (alloc_test.cpp) on one desktop: a private X
server with no window manager (x11), or a Weston with a seat and the program
its native client (wayland), skipped (77) where Weston is not installed. In
an empty home and the tests' fonts, its clock started at 10:08:00 and twice
as fast: the second hand crosses the label within a few seconds, a loaded
machine has half a minute to bring the window up, and the compositor half a
second to give back a picture before the next tick wants one.
Exits with the program's status."""

import argparse
import os
import subprocess
import sys

import desktop_harness
import weston
from desktop_harness import LIBFAKETIME, Desktop, clean_tree

SKIP = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--desktop", choices=("x11", "wayland"), required=True)
    args = parser.parse_args()
    if args.desktop == "wayland" and weston.missing():
        print(f"skipped: {weston.missing()}")
        return SKIP
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    desktop_harness.use_fonts(desktop_harness.font_config(work, "Liberation Sans"))
    clock = {"TZ": "UTC", "LD_PRELOAD": LIBFAKETIME, "FAKETIME": "@2026-12-15 10:08:00 x2",
             **clean_tree(os.path.join(work, "tree"))}
    if args.desktop == "x11":
        desktop = Desktop(window_manager=False)
        env = desktop.base_env(QT_QPA_PLATFORM="xcb", **clock)
    else:
        # With a seat, so that Weston activates the window it maps, as a
        # user's desktop does: a headless one activates none.
        desktop = weston.Weston(seat=True)
        env = desktop.env(QT_QPA_PLATFORM="wayland", **desktop.client_env(), **clock)
    try:
        return subprocess.run([args.program], env=env, cwd=work, timeout=120).returncode
    finally:
        desktop.close()


if __name__ == "__main__":
    sys.exit(main())
