"""Opening the site from the real window: the label and the Visit command
hand the exact address to the desktop's https handler; with none, the
failure box says so."""

import os
import unittest

from guilib import ADDRESS, Clock, Desktop, main, recording_handler, wait_for



def visit_by_menu(d, clock):
    """Opens "&About" with a click and clicks its first command, Visit."""
    d.click(clock.wid, 20, clock.menu_height() // 2)
    popup = wait_for("the menu", lambda: [w for w in d.windows(clock.proc.pid) if w != clock.wid])[0]
    _, _, pw, ph = d.geometry(popup)
    d.click(popup, pw // 2, ph // 4)


def click_label(d, clock):
    label = clock.label()
    d.click(clock.wid, label["x"] + label["w"] // 2, clock.menu_height() + label["y"] + label["h"] // 2)


class SiteTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        # No handler from the system: only what a test registers counts.
        self.system_data = os.path.join(self.desktop.tmp, "system-data")
        os.makedirs(self.system_data)

    def test_label_and_visit_open_the_exact_address(self):
        d = self.desktop
        # The handler registers in the clock's own tree, so the clock is
        # started first and its tree filled before anything is clicked.
        clock = Clock(d, env={"XDG_DATA_DIRS": self.system_data, "XDG_CONFIG_DIRS": self.system_data})
        opened = recording_handler(clock)
        click_label(d, clock)
        self.assertEqual(wait_for("the label's address", opened), [ADDRESS])
        visit_by_menu(d, clock)
        wait_for("the Visit command's address", lambda: len(opened()) == 2)
        self.assertEqual(opened(), [ADDRESS, ADDRESS])
        self.assertEqual(clock.windows_once_ticked(), [clock.wid], "no box after a good start")

    def test_no_handler_shows_the_failure_box(self):
        d = self.desktop
        clock = Clock(d, env={"XDG_DATA_DIRS": self.system_data, "XDG_CONFIG_DIRS": self.system_data})
        for way, name in [(click_label, "label"), (visit_by_menu, "visit")]:
            with self.subTest(way=name):
                way(d, clock)
                boxes = wait_for("the failure box",
                                 lambda: [w for w in d.windows(clock.proc.pid, "^Corvanel$") if w != clock.wid])
                box = boxes[0]
                # Painted before the loop runs the tick after it.
                clock.next_tick()
                d.screenshot(box, f"/tmp/corvanel-failure-{name}.png")
                _, _, bw, bh = d.geometry(box)
                self.assertTrue(250 <= bw <= d.width // 2 + 100 and bh < 200, (bw, bh))
                # The clock goes on behind the box.
                before = len(clock.readings())
                wait_for("two ticks behind the box", lambda: len(clock.readings()) - before >= 2, timeout=20)
                d.activate(box)
                d.key("Return")
                wait_for("the failure box to close", lambda: d.windows(clock.proc.pid) == [clock.wid])


if __name__ == "__main__":
    main()
