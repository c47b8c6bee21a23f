"""The program on Wayland: under a headless Weston it starts, shows a frame
(Weston's own screenshooter takes it) and a session's SIGTERM closes it with
status 0. Where both X11 and Wayland are there it takes Wayland, unless the
user names a platform or the compositor does not answer.

Skips (status 77) only when Weston or Qt's Wayland plugin is not installed."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import desktop_harness
import guilib
from weston import Weston, find_picture, missing, read
from guilib import (LIBFAKETIME, WATCH_SIDE, Clock, Desktop, clean_tree, crop_picture, differences, frame_picture,
                    keep_mismatch, local_epoch, local_time, main, read_picture, Report, wait_for)

SKIP = 77


def platform_plugins(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({os.path.basename(l.split()[-1]) for l in maps if "/qt6/plugins/platforms/" in l})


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
               "CORVANEL_TEST_REPORT": os.path.join(root, "report.txt"), "FONTCONFIG_FILE": desktop_harness.FONT_CONFIG}
        env.update(extra or {})
        log = open(os.path.join(root, "clock.log"), "w")
        self.addCleanup(log.close)
        proc = subprocess.Popen([guilib.ARGS.clock], env=env, cwd=root, stdout=log, stderr=subprocess.STDOUT)
        self.addCleanup(lambda: proc.poll() is None and (proc.kill(), proc.wait()))
        start = time.time()

        report = Report(env["CORVANEL_TEST_REPORT"])
        wait_for("the first ticks", lambda: len(report.readings()) >= 2 or proc.poll() is not None, timeout=20)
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
        shot_path = self.weston.screenshot(os.path.join(guilib.ARGS.work, "wayland.png"))
        shot = read_picture(shot_path)
        best = None
        for d in (-1, 0, 1):
            t = local_time(second + d, "UTC").strftime("%H:%M:%S")
            path = frame_picture(t, WATCH_SIDE, WATCH_SIDE, os.path.join(root, f"frame-{t.replace(':', '')}.bmp"))
            expected = read_picture(path)
            place = find_picture(shot, expected)
            if place is None:
                continue
            crop = (place[0], place[1], WATCH_SIDE, WATCH_SIDE)
            # The label's text, left out: its pixels are the font's.
            mask = [(0, 290, 180, 30)]
            count, _ = differences(crop_picture(shot, crop), expected, mask)
            if count == 0:
                break
            best = (count, t, expected, crop_picture(shot, crop), mask)
        else:
            if best is None:
                self.fail(f"no frame of {second}±1 s anywhere in the screenshot {shot_path}")
            actual, diff = keep_mismatch(guilib.ARGS.work, "wayland", best[3], best[2], best[4])
            self.fail(f"the watch differs from {best[1]} in {best[0]} pixels; actual {actual}, difference {diff}")

        proc.send_signal(signal.SIGTERM)
        self.assertEqual(proc.wait(10), 0)
        self.assertEqual(read(os.path.join(root, "clock.log")), "", "nothing on stdout or stderr")

    def test_wayland_where_it_answers_and_what_the_user_names_wins(self):
        desktop = Desktop()
        self.addCleanup(desktop.close)
        # (what the user set, whether WAYLAND_DISPLAY answers, the plugin the program runs on)
        cases = [(None, True, "libqwayland-generic.so"), ("xcb", True, "libqxcb.so"),
                 (None, False, "libqxcb.so")]
        for chosen, answers, plugin in cases:
            with self.subTest(chosen=chosen, answers=answers):
                extra = {"DISPLAY": desktop.display, "QT_QPA_PLATFORM": chosen or ""}
                if not answers:
                    extra["WAYLAND_DISPLAY"] = os.path.join(self.weston.runtime, "wayland-none")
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
