"""At device pixel ratios 1.25, 1.5 and 2 the watch is sharp: the frame is
composed at the device size from the face drawn at twice the size, starts on
a whole device pixel below the menu bar and reaches the screen one device
pixel per frame pixel, so the window's watch area equals the frame tool's
picture at that size exactly, hand centres included."""

import os
import shutil
import time
import unittest

from guilib import (Clock, Desktop, WATCH_SIDE, local_epoch, main, match_watch, seconds_around,
                    shoot_mid_second)
import guilib


class HiDpiTest(unittest.TestCase):
    def test_watch_area_is_the_frame_at_device_pixels(self):
        d = Desktop()
        self.addCleanup(d.close)
        face = os.path.join(guilib.ARGS.source, "assets", "face@2x.bmp")
        for factor in ("1.25", "1.5", "2"):
            with self.subTest(factor=factor):
                ratio = float(factor)
                clock = Clock(d, local_epoch("2026-03-14 10:08:37", "UTC"), "UTC",
                              env={"QT_SCALE_FACTOR": factor})
                _, _, width, height = clock.geometry()
                side = round(WATCH_SIDE * ratio)
                self.assertEqual(width, side)
                menu = height - side
                # The watch area starts on a whole device pixel: the menu bar is a
                # whole number of logical pixels that is also a whole number of device ones.
                self.assertEqual(round(menu / ratio) * ratio, menu, f"menu bar {menu} device pixels at {factor}")
                # Some ticks first, so what is on show went through repaints of
                # the damaged parts only.
                time.sleep(3)
                shot, second = shoot_mid_second(clock, os.path.join(guilib.ARGS.work, f"hidpi-{factor}.png"))
                label = clock.label()
                mask = (int(label["x"] * ratio) - 2, int(label["y"] * ratio) - 2,
                        int(label["w"] * ratio) + 4, int(label["h"] * ratio) + 4)
                match_watch(self, clock, f"hidpi-{factor}", shot, (0, menu, side, side), mask,
                            seconds_around(second, "UTC", 1, 1), face)
                self.assertEqual(clock.close(), 0)


if __name__ == "__main__":
    main()
