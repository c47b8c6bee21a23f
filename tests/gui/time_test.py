"""The hands across midnight and a change of daylight saving time, a new
time zone while the clock runs, and the link label's life in the real
window, under a fake clock."""

import os
import shutil
import subprocess
import time
import unittest

from guilib import (Clock, Desktop, check_label_life, label_hidden_after, lead_for, local_epoch, main, match_watch,
                    seconds_around, shoot_mid_second, shown_during, wait_for)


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
        """Starts the clock before the change that follows the local time
        `last_before` and looks at the hands 4 s before it and after. A
        first start measures how long the machine takes to bring the window
        up now, which the lead before those 4 s allows for twice."""
        crossing_epoch = local_epoch(last_before, tz) + 1
        began = time.monotonic()
        Clock(self.desktop, start_epoch=crossing_epoch, tz=tz).stop()
        lead = 4 + lead_for(time.monotonic() - began, 4)
        clock = Clock(self.desktop, start_epoch=crossing_epoch - lead, tz=tz)
        self.wait_until(clock, crossing_epoch - 4)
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

    def test_a_new_system_zone_shows_at_the_next_tick(self):
        """The system's zone changed under a running clock: the file
        /etc/localtime links to replaced, as a package update or a change of
        zone does. The clock sees a zone folder of its own, in a mount
        namespace, which is reached through its /proc root."""
        link = os.readlink("/etc/localtime") if os.path.islink("/etc/localtime") else ""
        if os.geteuid() != 0 or not shutil.which("unshare") or not link.startswith("/usr/share/zoneinfo/"):
            self.skipTest("needs root, unshare and /etc/localtime linked into /usr/share/zoneinfo")
        # In a chroot whose root is no mount point no namespace can be made
        # private, and a mount would reach the system's own tree.
        probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"], capture_output=True, text=True)
        if probe.returncode != 0:
            self.skipTest(f"no private mount namespace here: {probe.stderr.strip()}")
        utc = os.path.join(self.desktop.tmp, "utc")
        shutil.copy("/usr/share/zoneinfo/UTC", utc)
        target = link[len("/usr/share/zoneinfo/"):]
        private_zones = ("mount -t tmpfs zones /usr/share/zoneinfo && mkdir -p \"/usr/share/zoneinfo/$(dirname $1)\" "
                         "&& cp \"$0\" \"/usr/share/zoneinfo/$1\" && shift && exec \"$@\"")
        clock = Clock(self.desktop, tz=None,
                      wrapper=("unshare", "--mount", "--propagation", "private", "sh", "-c", private_zones, utc, target))

        def ahead():
            """How far the last reading is ahead of UTC, in seconds."""
            h, m, s = (int(v) for v in clock.readings()[-1].split(".")[0].split(":"))
            return (h * 3600 + m * 60 + s - int(time.time()) % 86400) % 86400

        self.assertIn(ahead(), (0, 1, 2, 86399, 86398), clock.readings()[-1])
        seen = f"/proc/{clock.proc.pid}/root/usr/share/zoneinfo/{target}"
        shutil.copy("/usr/share/zoneinfo/Asia/Tokyo", seen + ".new")
        os.replace(seen + ".new", seen)
        # The zone is read again once the change is seen, for the tick after.
        ticks = len(clock.readings())
        wait_for("two ticks after the change", lambda: len(clock.readings()) >= ticks + 2, timeout=20)
        self.assertLess(abs(ahead() - 9 * 3600), 3, f"{clock.readings()[-1]} is not Tokyo's time")

    def test_label_goes_at_the_second_rollover_after_activation(self):
        start = local_epoch("2026-12-15 10:08:20", "UTC")
        clock = Clock(self.desktop, start_epoch=start, speed=10)
        activated, hidden = label_hidden_after(self, clock)
        check_label_life(self, activated, hidden)
        # And it has gone from the screen: the watch area is the bare frame.
        _, _, width, height = clock.geometry()
        shot, candidates = shown_during(clock, lambda: self.desktop.screenshot(clock.wid, os.path.join(clock.root,
                                                                                                       "hidden.png")))
        match_watch(self, clock, "label-gone", shot, (0, height - 320, width, 320), None, candidates)
        os.replace(shot, "/tmp/corvanel-label-gone.png")

    def test_returning_to_the_window_restarts_the_label_time(self):
        start = local_epoch("2026-12-15 10:08:40", "UTC")
        clock = Clock(self.desktop, start_epoch=start, speed=10)
        first = wait_for("the first activation", clock.activations)[0]
        other = self.desktop.other_window()
        # Half a minute after the first rollover that follows the first
        # activation, as the clock reads it, the user leaves the window and comes back.
        h, m, _ = (int(v) for v in first.split(".")[0].split(":"))
        back = f"{h:02d}:{m + 1:02d}:30"
        wait_for(f"the clock at {back}", lambda: clock.readings()[-1] >= back, timeout=30)
        self.assertEqual(clock.label()["visible"], 1)
        self.desktop.activate(other)
        self.desktop.activate(clock.wid)
        activated, hidden = label_hidden_after(self, clock)
        self.assertTrue(activated.startswith(f"{h:02d}:{m + 1:02d}:"), f"back at {activated}")
        check_label_life(self, activated, hidden)

if __name__ == "__main__":
    main()
