"""At device pixel ratios 1, 1.25, 1.5, 1.75 and 2 the watch is sharp: the frame
is composed at the device size from the face the one rule picks for it (the
plain picture at 320, the one twice as large averaged down above), starts
on a whole device pixel below the menu bar and reaches the screen one device
pixel per frame pixel, so the window's watch area equals the frame tool's
picture at that size exactly, hand centres included. The menu's font is one
whose bar is an odd 21 pixels high, where a bar rounded only to a whole
device pixel leaves the window a height the window manager does not keep."""

import os
import unittest

from guilib import (Clock, Desktop, WATCH_SIDE, font_config, local_epoch, main, match_watch, seconds_around,
                    shoot_mid_second, wait_for)
import guilib


class HiDpiTest(unittest.TestCase):
    def setUp(self):
        self.env = {"FONTCONFIG_FILE": font_config("Nimbus Sans")}

    def assert_watch_is_the_frame(self, clock, name, ratio):
        """The window is the watch area of the face's size at `ratio` below a
        menu bar ending on a whole device pixel, and shows the frame."""
        _, _, width, height = clock.geometry()
        side = round(WATCH_SIDE * ratio)
        self.assertEqual(width, side)
        menu = height - side
        self.assertEqual(round(menu / ratio) * ratio, menu, f"menu bar {menu} device pixels at {ratio}")
        # Some ticks first, so what is on show went through repaints of the
        # damaged parts only.
        ticks = len(clock.readings())
        wait_for("three more ticks", lambda: len(clock.readings()) >= ticks + 3, timeout=20)
        shot, second = shoot_mid_second(clock, os.path.join(guilib.ARGS.work, f"{name}.png"))
        label = clock.label()
        self.assertEqual(label["y"], WATCH_SIDE - 24, "the label 24 above the watch area's bottom")
        mask = (int(label["x"] * ratio) - 2, int(label["y"] * ratio) - 2,
                int(label["w"] * ratio) + 4, int(label["h"] * ratio) + 4)
        match_watch(self, clock, name, shot, (0, menu, side, side), mask, seconds_around(second, "UTC", 1, 1))

    def test_watch_area_is_the_frame_at_device_pixels(self):
        d = Desktop()
        self.addCleanup(d.close)
        for factor in ("1", "1.25", "1.5", "1.75", "2"):
            with self.subTest(factor=factor):
                clock = Clock(d, local_epoch("2026-03-14 10:08:37", "UTC"), "UTC",
                              env={"QT_SCALE_FACTOR": factor, **self.env})
                self.assert_watch_is_the_frame(clock, f"hidpi-{factor}", float(factor))
                self.assertEqual(clock.close(), 0)

    def test_a_move_to_a_denser_screen(self):
        # Two monitors side by side on one X screen, the right one at 1.5.
        d = Desktop(width=2560, height=1024)
        self.addCleanup(d.close)
        d.run("xrandr", "--setmonitor", "L", "1280/338x1024/270+0+0", "screen")
        d.run("xrandr", "--setmonitor", "R", "1280/338x1024/270+1280+0", "none")
        clock = Clock(d, local_epoch("2026-03-14 10:08:37", "UTC"), "UTC",
                      env={"QT_SCREEN_SCALE_FACTORS": "L=1;R=1.5", **self.env})
        self.assertEqual(clock.geometry()[2], WATCH_SIDE)
        d.xdotool("windowmove", str(clock.wid), "1600", "100")
        wait_for("the window at 1.5", lambda: clock.geometry()[2] == 480, timeout=20)
        self.assert_watch_is_the_frame(clock, "hidpi-moved", 1.5)
        self.assertEqual(clock.close(), 0)


if __name__ == "__main__":
    main()
