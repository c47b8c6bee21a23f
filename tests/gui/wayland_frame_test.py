"""The watch area on Wayland shows exactly the frame the frame tool composes,
at Weston's output scales 1 and 2: 320 x 320 device pixels at 1, 640 x 640
at 2, at the start and after some ticks; and made smaller, dragged by its
corner through Weston's seat, the frame for the smaller area, also while
and after the second hand crosses the label, whose pixels are then as
before the crossing.

Each scale is a case of its own, so the two run side by side."""

import os
import time
import unittest

import guilib
from pictures import crop_picture, differences, read_picture
from guilib import WATCH_SIDE, label_pixels, lead_for, local_epoch, match_watch, seconds_around, wait_for
from waylandlib import WaylandClock, main, park_pointer, shoot_mid_second, watch_on_screen
from weston import Weston


def toplevel_states(messages):
    """How many states each xdg_toplevel configure among `messages` gives:
    libwayland logs the array by its size, four bytes a state."""
    return [int(m.args[2][len("array["):-1]) // 4 for m in messages
            if not m.sent and m.name == "configure" and m.object.startswith("xdg_toplevel@")]


class WaylandFrameTest(unittest.TestCase):
    def weston(self, **options):
        weston = Weston(**options)
        self.addCleanup(weston.close)
        return weston

    def check_watch(self, clock, name, width, height, scale):
        """The watch area of width x height logical pixels on Weston's
        screenshot against the frame tool, the label's rectangle left out;
        then the label itself: white text spanning its rectangle. Returns the
        screenshot, the watch's rectangle on it and the label."""
        label = clock.label()
        self.assertEqual(label["visible"], 1)
        self.assertEqual((label["x"], label["y"]), (8, height - 24), "the label anchored to the bottom-left")
        shot, second = shoot_mid_second(clock, os.path.join(guilib.ARGS.work, f"{name}.png"))
        candidates = seconds_around(second, "UTC", 1, 1)
        crop = watch_on_screen(clock, shot, width * scale, height * scale, candidates)
        mask = (label["x"] * scale, label["y"] * scale, label["w"] * scale, label["h"] * scale)
        match_watch(self, clock, name, shot, crop, mask, candidates)
        box, count = label_pixels(shot, crop, label, scale)
        self.assertIsNotNone(box, "no label text on the face")
        self.assertGreater(count, 100 * scale * scale)
        self.assertGreaterEqual(box[2] - box[0] + 1, 0.85 * label["w"] * scale)
        self.assertGreaterEqual(box[3] - box[1] + 1, 0.5 * label["h"] * scale)
        return shot, crop, label

    def check_scale(self, scale):
        began = time.monotonic()
        weston = self.weston(scale=scale)
        spawned = time.monotonic()
        clock = WaylandClock(weston, local_epoch("2026-12-15 10:08:30", "UTC"))
        self.addCleanup(clock.stop)
        clock.on_screen()
        took = time.monotonic() - spawned
        self.check_watch(clock, f"wayland-{scale}x-start", WATCH_SIDE, WATCH_SIDE, scale)
        # Some ticks, each damaging only what it changed.
        ticks = len(clock.readings())
        wait_for("three ticks", lambda: len(clock.readings()) >= ticks + 3, timeout=20)
        self.check_watch(clock, f"wayland-{scale}x-ticks", WATCH_SIDE, WATCH_SIDE, scale)
        clock.stop()

        # At 200 x 150 the second hand crosses the label from :19 to :42 of each minute.
        width, height = 200, 150
        weston = self.weston(scale=scale, seat=True)
        # The window has until :18 to be made smaller before the first
        # picture's seconds go by: it starts twice the first clock's start
        # before, with some seconds for the drag. Label1 shows until 10:10:00.
        clock = WaylandClock(weston, local_epoch(f"2026-12-15 10:08:{max(0, 18 - lead_for(took, 8)):02d}", "UTC"))
        self.addCleanup(clock.stop)
        # Dragged by the lower right corner of its decoration, Weston asks for
        # the new size; the menu bar and the decoration keep theirs.
        _, _, right, bottom = weston.toplevel("Corvanel")
        # Weston's grab starts on the window's request and tells the window
        # so: a configure with one state more, resizing.
        before = len(clock.messages())
        states = toplevel_states(clock.messages())[-1]
        weston.drag(right - 2, bottom - 2, width - WATCH_SIDE, height - WATCH_SIDE,
                    lambda: any(n > states for n in toplevel_states(clock.messages()[before:])))
        wait_for("the smaller watch area", lambda: clock.label()["y"] == height - 24, timeout=20)
        park_pointer(weston)
        in_second = lambda seconds: lambda: int(clock.fake_now()) % 60 in seconds
        pictures = {}
        # The second hand's box has left the label by :08, and crosses it from :19 to :42.
        for name, seconds in (("before", range(8, 19)), ("across", range(20, 41)), ("after", range(43, 60))):
            # Within the next minute, should the last check have run past them.
            wait_for(f"second {seconds[0]}..{seconds[-1]}", in_second(seconds), timeout=70, interval=0.05)
            print(f"{name}: at :{int(clock.fake_now()) % 60:02d}, {time.monotonic() - began:.0f} s into the case",
                  flush=True)
            shot, crop, label = self.check_watch(clock, f"wayland-{scale}x-{name}", width, height, scale)
            around = ((label["x"] - 2) * scale, (label["y"] - 2) * scale, (label["w"] + 4) * scale,
                      (label["h"] + 4) * scale)
            pictures[name] = crop_picture(read_picture(shot, crop), around)
        count, first = differences(pictures["after"], pictures["before"])
        self.assertEqual(count, 0, f"the label differs after the crossing at {first}")

    def test_scale_1(self):
        self.check_scale(1)

    def test_scale_2(self):
        self.check_scale(2)


if __name__ == "__main__":
    main()
