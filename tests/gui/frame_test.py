"""The watch area shows exactly the frame the frame tool composes, at the
start-up size, after shrinking and at twice the pixel density, and the
label's font follows the window's width."""

import os
import signal
import subprocess
import time
import types
import unittest

from Xlib import X, display as xdisplay

import guilib
from clock_report import Report
from desktop_harness import window_pixels
from pictures import crop_picture, differences, read_picture, write_picture
from guilib import (Clock, Desktop, label_pixels, local_epoch, local_time, main, match_watch, shoot_mid_second,
                    wait_for)

START = "2026-12-15 10:08:30"


class FrameTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def check_watch(self, clock, name, width, height, scale=1, face=None):
        """The watch area against the frame tool, the label's rectangle left
        out; then the label itself: white text filling its rectangle."""
        label = clock.label()
        self.assertEqual(label["visible"], 1)
        self.assertEqual((label["x"], label["y"]), (8, height - 24), "label anchored to the bottom-left")
        _, _, win_w, win_h = clock.geometry()
        crop = (0, win_h - height * scale, width * scale, height * scale)
        self.assertEqual(win_w, width * scale)
        shot, second = shoot_mid_second(clock, os.path.join(clock.root, name + ".png"))
        mask = (label["x"] * scale, label["y"] * scale, label["w"] * scale, label["h"] * scale)
        candidates = [local_time(second + d, clock.tz).strftime("%H:%M:%S") for d in (0, -1, 1)]
        match_watch(self, clock, name, shot, crop, mask, candidates, face)
        box, count = label_pixels(shot, crop, label, scale)
        self.assertIsNotNone(box, "no label text on the face")
        self.assertGreater(count, 100 * scale * scale)
        # The text spans the label's width and its underline reaches its lower part.
        self.assertGreaterEqual(box[2] - box[0] + 1, 0.85 * label["w"] * scale)
        self.assertGreaterEqual(box[3] - box[1] + 1, 0.5 * label["h"] * scale)
        return shot

    def test_watch_area_is_the_frame_at_320_and_after_shrinking(self):
        clock = Clock(self.desktop, start_epoch=local_epoch(START, "UTC"))
        shot = self.check_watch(clock, "watch-320x320", 320, 320)
        os.replace(shot, "/tmp/corvanel-watch-320x320.png")
        self.assertEqual(clock.label()["points"], 11)
        clock.resize_watch(200, 150)
        shot = self.check_watch(clock, "watch-200x150", 200, 150)
        os.replace(shot, "/tmp/corvanel-watch-200x150.png")
        self.assertEqual(clock.label()["points"], 8)

    def test_the_window_is_never_blank_at_its_map(self):
        """What the screen holds the moment the window is mapped, before the
        program could paint on an expose: its first frame. The test is the
        window manager here: it maps the window itself while the program
        is stopped, so only what the server draws unaided is on the screen."""
        desktop = Desktop(window_manager=False)
        self.addCleanup(desktop.close)
        d = xdisplay.Display(desktop.display)
        self.addCleanup(d.close)
        root = d.screen().root
        root.change_attributes(event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()
        work = os.path.join(desktop.tmp, "at-map")
        report = os.path.join(work, "report.txt")
        env = desktop.base_env(TZ="UTC", QT_QPA_PLATFORM="xcb", CORVANEL_TEST_REPORT=report,
                               **guilib.clean_tree(os.path.join(work, "tree")))
        proc = subprocess.Popen([guilib.ARGS.clock], env=env, cwd=work, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, preexec_fn=guilib.die_with_parent)
        desktop.procs.append(proc)
        deadline = time.monotonic() + 20
        while True:
            self.assertLess(time.monotonic(), deadline, "the program never asked to map its window")
            if not d.pending_events():
                time.sleep(0.005)
                continue
            event = d.next_event()
            if event.type == X.ConfigureRequest:
                event.window.configure(x=event.x, y=event.y, width=event.width, height=event.height)
            elif event.type == X.MapRequest:
                break
        window = event.window
        os.kill(proc.pid, signal.SIGSTOP)
        try:
            window.map()
            at_map = window_pixels(window)
        finally:
            os.kill(proc.pid, signal.SIGCONT)
        shot = write_picture(os.path.join(work, "at-map.png"), at_map)
        # The label's place once the window is laid out: after the first tick.
        reported = Report(report)
        wait_for("the first ticks", lambda: len(reported.readings()) >= 2)
        mask = reported.label_rect()
        # The first frame is composed from the reading the window was created with.
        first = [r.split(".")[0] for r in reported.readings()][:1]
        crop = (0, at_map[1] - 320, 320, 320)
        # match_watch keeps its pictures beside the program's report.
        match_watch(self, types.SimpleNamespace(root=work), "at-map", shot, crop, mask, first)

    def cover_and_uncover(self, clock):
        """Lays a black window over the clock's and takes it away again;
        returns once the program has answered the expose."""
        d = xdisplay.Display(self.desktop.display)
        self.addCleanup(d.close)
        x, y, width, height = clock.geometry()
        screen = d.screen()
        cover = screen.root.create_window(x, y, width, height, 0, screen.root_depth, X.InputOutput,
                                          X.CopyFromParent, background_pixel=screen.black_pixel,
                                          override_redirect=True)
        cover.map()
        d.sync()
        # A tick under the cover, which the window then has to show.
        clock.next_tick()
        cover.destroy()
        d.sync()
        # Until the program has answered the expose, the area keeps the
        # cover's black: wait for the face's blue in a corner of the watch.
        corner = lambda: screen.root.get_image(x, y + height - 1, 1, 1, X.ZPixmap, 0xFFFFFFFF).data[:3]
        wait_for("the watch painted again", lambda: corner() != b"\x00\x00\x00", timeout=10, interval=0.02)

    def test_an_exposed_window_shows_the_frame_on_show(self):
        """Ticks go to the screen past the toolkit; a window that comes out
        from under another must still show the frame of the moment, not an
        older picture the toolkit kept."""
        clock = Clock(self.desktop)
        # A few ticks, each sent straight to the window.
        first = len(clock.readings())
        wait_for("three more ticks", lambda: len(clock.readings()) >= first + 3, timeout=20)
        self.cover_and_uncover(clock)
        label = clock.label()
        shot, second = shoot_mid_second(clock, os.path.join(clock.root, "exposed.png"))
        _, _, win_w, win_h = clock.geometry()
        crop = (0, win_h - 320, 320, 320)
        mask = (label["x"], label["y"], label["w"], label["h"])
        candidates = [local_time(second + dt, clock.tz).strftime("%H:%M:%S") for dt in (0, -1, 1)]
        match_watch(self, clock, "exposed", shot, crop, mask, candidates)

    def test_the_label_is_as_painted_after_the_second_hand_crossed_it(self):
        """At 200 x 150 the second hand crosses Label1 from :19 to :42 of
        each minute, ticks that go past the toolkit with the label's text
        drawn into them. Once the hand has gone by, the label's pixels, as
        sent and as kept for an expose, are the ones the toolkit painted
        after the resize, before any crossing."""
        clock = Clock(self.desktop, start_epoch=local_epoch("2026-12-15 10:08:00", "UTC"))
        in_second = lambda seconds: lambda: int(clock.fake_now()) % 60 in seconds
        # Made smaller after the last crossing, so the toolkit paints the label whole.
        wait_for("second 8..11", in_second(range(8, 12)), timeout=65, interval=0.05)
        clock.resize_watch(200, 150)
        label = clock.label()
        _, _, _, win_h = clock.geometry()
        crop = (0, win_h - 150, 200, 150)
        mask = (label["x"], label["y"], label["w"], label["h"])
        around = (label["x"] - 2, label["y"] - 2, label["w"] + 4, label["h"] + 4)
        shots = {}
        for name, seconds in (("before", range(12, 18)), ("after", range(45, 52))):
            wait_for(f"second {seconds[0]}..{seconds[-1]}", in_second(seconds), timeout=70, interval=0.05)
            if name == "after":
                # What the toolkit kept is on the screen too, beyond the rectangles sent.
                self.cover_and_uncover(clock)
            shot, second = shoot_mid_second(clock, os.path.join(clock.root, f"crossed-{name}.png"))
            self.assertIn(second % 60, seconds, "the shot missed its seconds")
            match_watch(self, clock, f"crossed-{name}", shot, crop, mask,
                        [local_time(second + d, clock.tz).strftime("%H:%M:%S") for d in (0, -1, 1)])
            shots[name] = crop_picture(read_picture(shot, crop), around)
        count, first = differences(shots["after"], shots["before"])
        self.assertEqual(count, 0, f"the label differs after the crossing at {first} of {around}")

    def test_label_font_size_follows_the_width(self):
        clock = Clock(self.desktop)
        # Watch widths; the rule reads the outer width, 8 more: 328, 300, 256, 255, 224, 160.
        heights = {}
        for width, points in [(320, 11), (292, 10), (248, 9), (247, 8), (216, 8), (152, 8), (320, 11)]:
            with self.subTest(width=width):
                clock.resize_watch(width, 200)
                label = clock.label()
                self.assertEqual(label["points"], points)
                self.assertEqual(label["family"], "Liberation Sans")
                self.assertEqual((label["x"], label["y"]), (8, 200 - 24))
                heights[points] = label["h"]
        self.assertLess(heights[8], heights[9])
        self.assertLess(heights[9], heights[11])

    def test_twice_the_pixel_density_composes_at_device_pixels(self):
        clock = Clock(self.desktop, start_epoch=local_epoch(START, "UTC"), env={"QT_SCALE_FACTOR": "2"})
        shot = self.check_watch(clock, "watch-640x640", 320, 320, scale=2)
        os.replace(shot, "/tmp/corvanel-watch-2x.png")


if __name__ == "__main__":
    main()
