"""The program on Wayland: under a headless Weston it starts, shows a frame
(Weston's own screenshooter takes it) and a session's SIGTERM closes it with
status 0. Where both X11 and Wayland are there, it stays on X11.

Skips (status 77) only when Weston or Qt's Wayland plugin is not installed."""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import guilib
from guilib import (LIBFAKETIME, WATCH_SIDE, Clock, Desktop, clean_tree, differences, frame_picture,
                    keep_mismatch, local_epoch, local_time, main, rgb_of, wait_for)

SKIP = 77
WAYLAND_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"


def missing():
    for tool in ("weston", "weston-screenshooter"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (Debian: weston)"
    if not os.path.exists(WAYLAND_PLUGIN):
        return "Qt's Wayland platform plugin is not installed (Debian: qt6-wayland)"
    return None


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def platform_plugins(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({os.path.basename(l.split()[-1]) for l in maps if "/qt6/plugins/platforms/" in l})


class Weston:
    """A headless Weston with the CPU renderer, so screenshots hold pixels;
    --debug lets its screenshooter in."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="corvanel-weston-")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.socket = os.path.join(self.runtime, "wayland-corvanel")
        self.log = os.path.join(self.tmp, "weston.log")
        with open(self.log, "w") as log:
            self.proc = subprocess.Popen(
                ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--idle-time=0",
                 "--width=1024", "--height=768", "--socket=wayland-corvanel"],
                env=self.env(), stdout=log, stderr=subprocess.STDOUT)
        try:
            wait_for("Weston's socket", lambda: os.path.exists(self.socket) or self.proc.poll() is not None,
                     timeout=20)
        except AssertionError:
            self.close()
            raise
        if self.proc.poll() is not None:
            raise AssertionError(f"weston ended with status {self.proc.returncode}: {read(self.log)!r}")
        # The shell's panel comes up after the socket; give it a moment so
        # it is not drawn over the first screenshot.
        time.sleep(1)

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "HOME": self.tmp,
               "FONTCONFIG_FILE": guilib.FONT_CONFIG}
        env.update(extra)
        return env

    def screenshot(self, path):
        shots = os.path.join(self.tmp, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        subprocess.run(["weston-screenshooter"], env=self.env(WAYLAND_DISPLAY=self.socket), cwd=shots,
                       check=True, capture_output=True, timeout=20)
        made = glob.glob(os.path.join(shots, "*.png"))
        if len(made) != 1:
            raise AssertionError(f"the screenshooter left {made}")
        shutil.move(made[0], path)
        return path

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def find_watch(shot, expected):
    """Where the picture `expected` (w, h, rgb) lies in the screenshot, by
    its middle row; None if nowhere."""
    sw, sh, data = rgb_of(shot)
    ew, eh, e = expected
    row = e[(eh // 2) * ew * 3:(eh // 2 + 1) * ew * 3]
    at = data.find(row)
    while at >= 0:
        if at % 3 == 0:
            x, y = (at // 3) % sw, (at // 3) // sw - eh // 2
            if x + ew <= sw and 0 <= y and y + eh <= sh:
                return x, y
        at = data.find(row, at + 1)
    return None


class WaylandTest(unittest.TestCase):
    def setUp(self):
        self.weston = Weston()
        self.addCleanup(self.weston.close)

    def start(self, start_text, extra=None):
        root = tempfile.mkdtemp(prefix="clock-", dir=self.weston.tmp)
        env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TZ": "UTC", **clean_tree(os.path.join(root, "tree")),
               "WAYLAND_DISPLAY": self.weston.socket, "QT_QPA_PLATFORM": "wayland",
               "LD_PRELOAD": LIBFAKETIME, "FAKETIME_DONT_FAKE_MONOTONIC": "1",
               "FAKETIME": f"{local_epoch(start_text, 'UTC') - time.time():+.3f}",
               "CORVANEL_TEST_REPORT": os.path.join(root, "report.txt"), "FONTCONFIG_FILE": guilib.FONT_CONFIG}
        env.update(extra or {})
        log = open(os.path.join(root, "clock.log"), "w")
        self.addCleanup(log.close)
        proc = subprocess.Popen([guilib.ARGS.clock], env=env, cwd=root, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        start = time.time()

        def readings():
            return [l for l in read(env["CORVANEL_TEST_REPORT"]).splitlines() if l.startswith("now ")]
        wait_for("the first ticks", lambda: len(readings()) >= 2 or proc.poll() is not None, timeout=20)
        if proc.poll() is not None:
            self.fail(f"ended with {proc.returncode}: {read(log.name)!r}")
        fake_now = lambda: local_epoch(start_text, "UTC") + (time.time() - start)
        return proc, root, fake_now

    def test_shows_the_frame_and_closes_on_sigterm(self):
        proc, root, fake_now = self.start("2026-06-21 16:42:15")
        self.assertEqual(platform_plugins(proc.pid), ["libqwayland-generic.so"])
        time.sleep(1.5)
        wait_for("the middle of a second", lambda: 0.3 <= fake_now() % 1 <= 0.5, timeout=3, interval=0.01)
        second = int(fake_now())
        shot = self.weston.screenshot(os.path.join(guilib.ARGS.work, "wayland.png"))
        best = None
        for d in (-1, 0, 1):
            t = local_time(second + d, "UTC").strftime("%H:%M:%S")
            path = frame_picture(t, WATCH_SIDE, WATCH_SIDE, os.path.join(root, f"frame-{t.replace(':', '')}.bmp"))
            expected = rgb_of(path)
            place = find_watch(shot, expected)
            if place is None:
                continue
            crop = (place[0], place[1], WATCH_SIDE, WATCH_SIDE)
            # The label's text, left out: its pixels are the font's.
            count = differences(rgb_of(shot, crop), expected, (0, 290, 180, 30))
            if count == 0:
                break
            best = (count, t, path, crop)
        else:
            if best is None:
                self.fail(f"no frame of {second}±1 s anywhere in the screenshot {shot}")
            actual, diff = keep_mismatch("wayland", shot, best[2], best[3])
            self.fail(f"the watch differs from {best[1]} in {best[0]} pixels; actual {actual}, difference {diff}")

        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(10), 0)
        self.assertEqual(read(os.path.join(root, "clock.log")), "", "nothing on stdout or stderr")

    def test_stays_on_x11_where_both_are_there(self):
        desktop = Desktop()
        self.addCleanup(desktop.close)
        # (what the user set, the plugin the program runs on)
        cases = [(None, "libqxcb.so"), ("wayland", "libqwayland-generic.so")]
        for chosen, plugin in cases:
            with self.subTest(chosen=chosen):
                extra = {"DISPLAY": desktop.display, "XDG_SESSION_TYPE": "wayland"}
                extra["QT_QPA_PLATFORM"] = chosen or ""
                proc, _, _ = self.start("2026-06-21 16:42:15", extra)
                self.assertEqual(platform_plugins(proc.pid), [plugin])
                proc.send_signal(signal.SIGTERM)
                self.assertEqual(proc.wait(10), 0)


if __name__ == "__main__":
    reason = missing()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIP)
    main()
