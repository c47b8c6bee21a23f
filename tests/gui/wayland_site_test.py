"""The menu, the boxes and the site on Wayland, on a headless Weston, driven
as an assistive tool drives them, for Weston lets no test type or click:
the menu's items and the link read and pressed over AT-SPI. The menu
"&About" holds "&Visit corvanel.example" and "About &Corvanel"; the About
box shows the About text until its OK is pressed while the clock goes on;
Visit and the link hand the address to the desktop's https handler exactly
once each; with none, the failure box says so. Each press returns while
the box it opened is still up: a screen reader waits for the answer. Which
windows the program made, and their titles, comes from its protocol log."""

import os
import unittest

from atspi import Buses, everything
from guilib import ADDRESS, BROWSER_FAILURE, local_epoch, recording_handler, wait_for
from waylandlib import WaylandClock, main
from weston import Weston

VISIT = "Visit corvanel.example"
ABOUT = "About Corvanel"
ABOUT_TEXT = "     Corvanel\n\n© 2026 The Corvanel developers\n\n  www.corvanel.example"


class WaylandSiteTest(unittest.TestCase):
    def setUp(self):
        self.weston = Weston()
        self.addCleanup(self.weston.close)
        self.buses = Buses(self.weston.tmp, self.weston.env())
        self.addCleanup(self.buses.close)
        # No https handler from the system: only what a test registers counts.
        self.system_data = os.path.join(self.weston.tmp, "system-data")
        os.makedirs(self.system_data)

    def start(self):
        env = {**self.buses.clock_env(), "XDG_DATA_DIRS": self.system_data, "XDG_CONFIG_DIRS": self.system_data}
        clock = WaylandClock(self.weston, local_epoch("2026-03-14 12:00:10", "UTC"), env=env)
        self.addCleanup(clock.stop)
        wait_for("the window over AT-SPI", lambda: self.find(clock, "frame", "Corvanel"), timeout=15, interval=0.3)
        return clock

    def tree(self, clock):
        return self.buses.probe("tree", clock.proc.pid)["windows"]

    def find(self, clock, role, name):
        return [n for n in everything(self.tree(clock)) if (n["role"], n["name"]) == (role, name)]

    def press(self, clock, role, name):
        """Starts the object's action; the probe's answer says when it returned."""
        return self.buses.start_probe("action", clock.proc.pid, role, name)

    def box(self, clock, title, text, pressed):
        """Waits for the box `title` showing `text` over AT-SPI and in the
        protocol log, opened by the action `pressed`, and for `pressed` to
        return while the box is up; presses its OK; returns once the box has
        gone from both."""
        def shown():
            boxes = [w for w in self.tree(clock) if w["name"] == title and w["role"] in ("alert", "dialog")]
            return boxes and [n["name"] for n in everything(boxes)]
        texts = wait_for(f"the box {title!r}", shown, timeout=30, interval=0.3)
        self.assertIn(text, texts)
        boxes = [w for w in clock.windows()[1:] if w["kind"] == "toplevel" and not w["destroyed"]]
        self.assertEqual([(w["title"], w["app_id"]) for w in boxes], [(title, "corvanel")])
        # The clock goes on behind the box.
        before = len(clock.readings())
        wait_for("two ticks behind the box", lambda: len(clock.readings()) - before >= 2, timeout=20)
        # An action that waited for the box would answer only once it closed.
        wait_for("the action's answer while the box is up", lambda: pressed.poll() is not None, timeout=30)
        done = self.buses.probe("action", clock.proc.pid, "push button", "OK")
        self.assertTrue(done["done"], done)
        wait_for(f"the box {title!r} to close", lambda: [w["name"] for w in self.tree(clock)] == ["Corvanel"])
        self.assertTrue(boxes[0]["surface"] in [w["surface"] for w in clock.windows() if w["destroyed"]],
                        "the box's window is gone")

    def assert_done(self, pressed):
        done = self.buses.answer(pressed)
        self.assertTrue(done["done"], done)

    def test_the_menu_and_the_about_box(self):
        clock = self.start()
        [frame] = self.find(clock, "frame", "Corvanel")
        bar = frame["children"][0]
        self.assertEqual(bar["role"], "menu bar")
        # Each item with its marked letter: "&About", "&Visit corvanel.example", "About &Corvanel".
        [menu] = bar["children"]
        self.assertEqual((menu["role"], menu["name"], menu["keys"]), ("menu item", "About", ["Alt+A"]))
        items = [(i["role"], i["name"], i["actions"], i["keys"]) for i in menu["children"][0]["children"]]
        self.assertEqual(items, [("menu item", VISIT, ["Press"], ["Alt+V"]),
                                 ("menu item", ABOUT, ["Press"], ["Alt+C"])])

        pressed = self.press(clock, "menu item", ABOUT)
        self.box(clock, "Information", ABOUT_TEXT, pressed)
        self.assert_done(pressed)

    def test_visit_and_the_link_open_the_address_once_each(self):
        clock = self.start()
        opened = recording_handler(clock)
        for role, name, count in (("menu item", VISIT, 1), ("link", "www.corvanel.example", 2)):
            with self.subTest(name=name):
                self.assert_done(self.press(clock, role, name))
                wait_for("the address", lambda: len(opened()) >= count)
                self.assertEqual(opened(), [ADDRESS] * count)
                # What the action's handler started it has started by the tick after.
                ticks = len(clock.readings())
                wait_for("the next tick", lambda: len(clock.readings()) > ticks, timeout=10)
                self.assertEqual(opened(), [ADDRESS] * count)
                self.assertEqual(len(clock.windows()), 1, "no box after a good start")

    def test_no_handler_shows_the_failure_box(self):
        clock = self.start()
        for role, name in (("menu item", VISIT), ("link", "www.corvanel.example")):
            with self.subTest(name=name):
                pressed = self.press(clock, role, name)
                self.box(clock, "Corvanel", BROWSER_FAILURE, pressed)
                self.assert_done(pressed)


if __name__ == "__main__":
    main()
