"""The main window on Wayland, on a real Weston: a native client named
Corvanel with the desktop file's app id; its largest size, which it asks of
the compositor and keeps when the compositor offers more; its close button
and a session's SIGTERM or SIGINT end it with status 0 and nothing written.
Where both X11 and Wayland are there it takes Wayland, unless the user
names a platform or the compositor does not answer.

What the window asked of the compositor and was told comes from its
protocol log; the window's close button is clicked through Weston's seat."""

import os
import signal
import unittest

from ending import CLOSE_BUTTON
from guilib import Desktop, WATCH_SIDE, exit_status, local_epoch, match_watch, seconds_around, wait_for
import guilib
from waylandlib import WaylandClock, main, shoot_mid_second, watch_on_screen
from weston import Weston, read

START = "2026-06-21 16:42:15"


def platform_plugins(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return sorted({os.path.basename(line.split()[-1]) for line in maps if "/qt6/plugins/platforms/" in line})


def logged_window(clock):
    """The main window once its geometry and largest size are in the log:
    on a loaded machine the first ticks can come before them."""
    def logged():
        window = clock.main_window()
        return window if window["geometry"] and window["max_size"] else None
    return wait_for("the window's geometry and largest size", logged)


class WaylandTest(unittest.TestCase):
    def weston(self, **options):
        weston = Weston(**options)
        self.addCleanup(weston.close)
        return weston

    def clock(self, weston, **options):
        clock = WaylandClock(weston, local_epoch(START, "UTC"), **options)
        self.addCleanup(clock.stop)
        return clock

    def test_a_native_window_named_as_its_desktop_file_at_its_largest(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                clock = self.clock(self.weston(scale=scale))
                self.assertEqual(platform_plugins(clock.proc.pid), ["libqwayland-generic.so"])
                window = logged_window(clock)
                self.assertEqual((window["kind"], window["title"]), ("toplevel", "Corvanel"))
                # What a desktop matches the window with its launcher by.
                self.assertEqual(window["app_id"], "corvanel")
                self.assertTrue(os.path.isfile(os.path.join(guilib.ARGS.source, "app", "qt", "corvanel.desktop")))
                # No minimum; the largest is what it opens with, in logical
                # pixels at either scale: the window geometry, its decoration
                # included, against which a compositor holds the window.
                self.assertEqual(window["min_size"], (0, 0))
                opened = window["geometry"][-1][2:]
                self.assertEqual(window["max_size"], opened,
                                 f"asks at most {window['max_size']} for a window that opens at {opened}")

    def test_offered_the_whole_screen_it_stays_at_its_largest(self):
        # Weston's kiosk shell makes every window its output's size.
        weston = self.weston(width=800, height=600, shell="kiosk-shell.so", seat=True)
        clock = self.clock(weston)
        # The shell's state, which takes the frame away, can come after the
        # first ticks; the largest size is asked again with it.
        def asked_as_it_is(window):
            return window["geometry"] and window["geometry"][-1][2:] == window["max_size"]
        try:
            wait_for("the largest size asked again", lambda: asked_as_it_is(clock.main_window()), timeout=10)
        except AssertionError:
            pass
        window = clock.main_window()
        self.assertIn(("800", "600"), [c[:2] for c in window["configures"]])
        self.assertEqual(window["geometry"][-1][2:], window["max_size"])
        shot, second = shoot_mid_second(clock, os.path.join(guilib.ARGS.work, "wayland-offered-more.png"))
        candidates = seconds_around(second, "UTC", 1, 1)
        crop = watch_on_screen(clock, shot, WATCH_SIDE, WATCH_SIDE, candidates)
        label = clock.label()
        match_watch(self, clock, "wayland-offered-more", shot, crop, (label["x"], label["y"], label["w"], label["h"]),
                    candidates)

    def test_the_close_button_ends_it_with_status_0(self):
        for scale in (1, 2):
            with self.subTest(scale=scale):
                weston = self.weston(scale=scale, seat=True)
                clock = self.clock(weston, protocol=False)
                _, top, right, _ = weston.toplevel("Corvanel")
                weston.click(right - CLOSE_BUTTON[0], top + CLOSE_BUTTON[1])
                self.assertEqual(exit_status(clock.proc), 0)
                self.assertEqual(read(clock.log_path), "", "nothing on stdout or stderr")

    def test_a_signal_ends_it_with_status_0(self):
        weston = self.weston()
        for signum in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(signal=signal.Signals(signum).name):
                clock = self.clock(weston, protocol=False)
                clock.proc.send_signal(signum)
                # Death by the signal itself reads as -signum here.
                self.assertEqual(exit_status(clock.proc), 0)
                self.assertEqual(read(clock.log_path), "", "nothing on stdout or stderr")

    def test_wayland_where_it_answers_and_what_the_user_names_wins(self):
        weston = self.weston()
        desktop = Desktop()
        self.addCleanup(desktop.close)
        # (what the user set, whether WAYLAND_DISPLAY answers, the plugin the program runs on)
        cases = [(None, True, "libqwayland-generic.so"), ("xcb", True, "libqxcb.so"),
                 ("wayland", True, "libqwayland-generic.so"), (None, False, "libqxcb.so")]
        for chosen, answers, plugin in cases:
            with self.subTest(chosen=chosen, answers=answers):
                env = {"DISPLAY": desktop.display, "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": chosen or ""}
                if not answers:
                    env["WAYLAND_DISPLAY"] = os.path.join(weston.runtime, "wayland-none")
                clock = self.clock(weston, env=env, protocol=False)
                self.assertEqual(platform_plugins(clock.proc.pid), [plugin])
                clock.proc.send_signal(signal.SIGTERM)
                self.assertEqual(exit_status(clock.proc), 0)

if __name__ == "__main__":
    main()
