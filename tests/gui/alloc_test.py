"""Runs the allocation test (alloc_test.cpp) on one desktop: a private X
server with no window manager (x11), or a Weston with a seat and the program
its native client (wayland), skipped (77) where Weston is not installed. In
an empty home and the tests' fonts, its clock started at 10:08:04 and twice
as fast: the second hand crosses the label within a few seconds, and a loaded
machine has half a minute to bring the window up. On Weston the compositor
is stopped over the first ticks counted, which then find every picture held
and must make more.
Exits with the program's status."""

import argparse
import os
import signal
import subprocess
import sys
import threading

import desktop_harness
import weston
from desktop_harness import LIBFAKETIME, Desktop, clean_tree

SKIP = 77
# The ticks a stopped Weston sees: the first finds both pictures held, the
# second the third one too.
HELD_TICKS = 2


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
    clock = {"TZ": "UTC", "LD_PRELOAD": LIBFAKETIME, "FAKETIME": "@2026-12-15 10:08:04 x2",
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
        return run(args.program, env, work, None if args.desktop == "x11" else desktop.proc)
    finally:
        desktop.close()


def run(program, env, work, compositor):
    """Runs the test for at most two minutes, its output passed on. With a
    `compositor`, that is stopped over the first two ticks counted: as a
    loaded one does, it then holds every picture it was given, and each of
    those ticks finds none free."""
    clock = subprocess.Popen([program], env=env, cwd=work, stdout=subprocess.PIPE, text=True)
    timer = threading.Timer(120, clock.kill)
    timer.start()
    held = None
    try:
        for line in clock.stdout:
            sys.stdout.write(line)
            if compositor is None:
                continue
            if line.startswith("counting after") and held is None:
                os.kill(compositor.pid, signal.SIGSTOP)
                held = 0
            elif line.startswith("tick :") and held is not None and held < HELD_TICKS:
                held += 1
                if held == HELD_TICKS:
                    os.kill(compositor.pid, signal.SIGCONT)
                    print(f"Weston held still over {HELD_TICKS} ticks")
        return clock.wait()
    finally:
        timer.cancel()
        if compositor is not None:
            os.kill(compositor.pid, signal.SIGCONT)
        if clock.poll() is None:
            clock.kill()
            clock.wait()


if __name__ == "__main__":
    sys.exit(main())
