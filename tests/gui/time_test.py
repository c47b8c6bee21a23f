"""The hands across midnight and a change of daylight saving time, and the
link label's life in the real window, under a fake clock."""

import os
import time
import unittest

from guilib import (Clock, Desktop, local_epoch, local_time, main, match_watch, seconds_around,
                    shoot_mid_second, wait_for)


class TimeTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def shown_time(self, clock, name, mask=True):
        """The time the watch area shows, taken from the frame it equals."""
        label = clock.label()
        _, _, width, height = clock.geometry()
        crop = (0, height - 320, width, 320)
        shot, second = shoot_mid_second(clock, os.path.join(clock.root, name + ".png"))
        mask_rect = (label["x"], label["y"], label["w"], label["h"]) if mask else None
        shown = match_watch(self, clock, name, shot, crop, mask_rect, seconds_around(second, clock.tz, 1, 1))
        return shown, shot

    def wait_until(self, clock, epoch):
        wait_for("the fake time", lambda: clock.fake_now() >= epoch, timeout=30, interval=0.05)

    def check_crossing(self, last_before, tz, before_prefix, after_prefix, name):
        """Starts the clock 8 s before the change that follows the local
        time `last_before` and looks at the hands before it and after."""
        crossing_epoch = local_epoch(last_before, tz) + 1
        clock = Clock(self.desktop, start_epoch=crossing_epoch - 8, tz=tz)
        if clock.fake_now() < crossing_epoch - 1.5:  # a slow start may leave no time
            shown, _ = self.shown_time(clock, name + "-before")
            self.assertTrue(shown.startswith(before_prefix), shown)
        self.wait_until(clock, crossing_epoch + 1)
        shown, shot = self.shown_time(clock, name + "-after")
        self.assertTrue(shown.startswith(after_prefix), shown)
        os.replace(shot, f"/tmp/corvanel-{name}.png")

    def test_across_midnight(self):
        self.check_crossing("2026-12-15 23:59:59", "UTC", "23:59:5", "00:00:0", "midnight")

    def test_across_the_end_of_summer_time(self):
        # The second after 02:59:59 summer time is 02:00:00 winter time.
        self.check_crossing("2026-10-25 02:59:59", "Europe/Berlin", "02:59:5", "02:00:0", "dst")

    def test_label_goes_100_seconds_after_activation_at_20(self):
        start = local_epoch("2026-12-15 10:08:20", "UTC")
        clock = Clock(self.desktop, start_epoch=start, speed=10)
        wait_for("the label to go", lambda: clock.label()["visible"] == 0, timeout=30)
        lines = clock.report_lines()
        hidden_at = next(i for i, line in enumerate(lines) if line.startswith("label visible=0"))
        readings = [line.split()[1] for line in lines[:hidden_at] if line.startswith("now ")]
        # The window was activated within its first (fast) seconds, still in
        # minute 08; the second rollover after it, at 10:10:00, takes the
        # label away.
        self.assertTrue(readings[0].startswith("10:08:"), readings[0])
        self.assertTrue(readings[-1].startswith("10:10:0"), readings[-1])
        self.assertFalse(any(r.startswith("10:10") for r in readings[:-1]))
        # And it has gone from the screen: the watch area is the bare frame.
        _, _, width, height = clock.geometry()
        before = clock.fake_now()
        shot = self.desktop.screenshot(clock.wid, os.path.join(clock.root, "hidden.png"))
        after = clock.fake_now()
        candidates = [local_time(s, "UTC").strftime("%H:%M:%S") for s in range(int(before) - 2, int(after) + 3)]
        match_watch(self, clock, "label-gone", shot, (0, height - 320, width, 320), None, candidates)
        os.replace(shot, "/tmp/corvanel-label-gone.png")

    def test_returning_to_the_window_restarts_the_label_time(self):
        start = local_epoch("2026-12-15 10:08:40", "UTC")
        clock = Clock(self.desktop, start_epoch=start, speed=10)
        # After the first rollover (10:09:00) the label waits for the next;
        # leaving the window and coming back at 10:09:3x starts it again.
        self.wait_until(clock, local_epoch("2026-12-15 10:09:30", "UTC"))
        other = self.desktop.other_window()
        self.desktop.activate(other)
        self.desktop.activate(clock.wid)
        wait_for("the label to go", lambda: clock.label()["visible"] == 0, timeout=40)
        lines = clock.report_lines()
        hidden_at = next(i for i, line in enumerate(lines) if line.startswith("label visible=0"))
        last = [line.split()[1] for line in lines[:hidden_at] if line.startswith("now ")][-1]
        self.assertTrue(last.startswith("10:11:0"), last)


if __name__ == "__main__":
    main()
