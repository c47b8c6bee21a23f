"""What a screen reader finds over AT-SPI: a frame named Corvanel and
described with the date and time, holding the menu bar, the watch as an
image named with the time in the user's locale, turning with the minute,
and the link while the label shows, whose action opens the site as a click
does; an assistive tool that asks for all properties at once does not crash
the program (Qt 6.4's bridge does without the guard); the tooltip over the
watch.

Each case runs its own session bus and accessibility bus."""

import datetime
import json
import os
import unittest

from atspi import Buses, children, everything
from guilib import (ADDRESS, BROWSER_FAILURE, LABEL_TEXT, Clock, Desktop, local_epoch, local_time, main,
                    recording_handler, wait_for)



def minutes_during(clock, take):
    """Runs `take` and returns its result and the minutes ("HH:MM") the clock
    read from its last reading before to its last one after."""
    before = len(clock.readings())
    result = take()
    return result, sorted({r[:5] for r in clock.readings()[max(0, before - 1):]})


class AccessibilityTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)
        self.buses = Buses(self.desktop.tmp, self.desktop.base_env())
        self.addCleanup(self.buses.close)
        # No https handler from the system: only what a test registers counts.
        self.system_data = os.path.join(self.desktop.tmp, "system-data")
        os.makedirs(self.system_data)

    def start(self, start_text, lang, speed=None):
        env = {**self.buses.clock_env(), "LANG": lang, "XDG_DATA_DIRS": self.system_data,
               "XDG_CONFIG_DIRS": self.system_data}
        return Clock(self.desktop, local_epoch(start_text, "UTC"), "UTC", env=env, speed=speed)

    def frame(self, clock):
        """The program's window over AT-SPI."""
        def found():
            frames = [w for w in self.buses.probe("tree", clock.proc.pid)["windows"] if w["role"] == "frame"]
            return frames[0] if frames and len(frames[0]["children"]) >= 2 else None
        return wait_for("the window over AT-SPI", found, timeout=15, interval=0.5)

    def test_a_frame_holding_the_menu_the_watch_and_the_link(self):
        clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
        frame = self.frame(clock)
        self.assertEqual(frame["name"], "Corvanel")
        self.assertEqual(children(frame), [("menu bar", ""), ("image", "12:00"), ("link", LABEL_TEXT)])
        self.assertEqual([c["index"] for c in frame["children"]], [0, 1, 2])
        watch, link = frame["children"][1], frame["children"][2]
        self.assertEqual(watch["children"], [], "the link is the window's, not the watch's")
        self.assertEqual(len(link["actions"]), 1, link["actions"])
        self.assertIn("showing", link["states"])
        self.assertEqual(clock.close(), 0)

    def test_the_watch_and_the_description_carry_the_minute_in_the_locale(self):
        # (LANG, strftime of the watch's name, the window's description for 2026-03-14 at a time)
        cases = [("C.UTF-8", "{H}:{M}", "Saturday, 14 March 2026 {H}:{M}"),
                 ("de_DE.UTF-8", "{H}:{M}", "Samstag, 14. März 2026 {H}:{M}"),
                 ("en_US.UTF-8", "{h}:{M} {p}", "Saturday, March 14, 2026 {h}:{M} {p}")]
        for lang, name, description in cases:
            with self.subTest(lang=lang):
                clock = self.start("2026-03-14 09:59:53", lang)
                listener = self.buses.listen(clock.proc.pid, 90, "object:property-change")
                seen = []
                for minute in range(2):
                    if minute:
                        wait_for("the next minute", lambda: clock.readings()[-1][:5] != seen[0].strftime("%H:%M"),
                                 timeout=70)
                    # What the window tells can be of any minute the clock
                    # read from just before the probe to its end.
                    frame, minutes = minutes_during(clock, lambda: self.frame(clock))
                    self.assertEqual(frame["name"], "Corvanel")
                    names, descriptions = {}, set()
                    for text in minutes:
                        t = datetime.datetime.strptime(text, "%H:%M")
                        fields = {"H": t.strftime("%H"), "M": t.strftime("%M"), "h": str(int(t.strftime("%I"))),
                                  "p": t.strftime("%p")}
                        names[name.format(**fields)] = t
                        descriptions.add(description.format(**fields))
                    self.assertIn(frame["children"][1]["name"], names, f"the watch's name, read in {minutes}")
                    self.assertIn(frame["description"], descriptions, f"the description, read in {minutes}")
                    seen.append(names[frame["children"][1]["name"]])
                self.assertEqual(seen[1] - seen[0], datetime.timedelta(minutes=1), "read in a minute and the next")
                # The watch tells readers its name changed; the window's
                # description, which a reader would speak, is only read.
                heard = [json.loads(line) for line in listener.communicate(timeout=100)[0].splitlines()]
                changes = {(e["source"], e["type"]) for e in heard}
                self.assertIn(("image", "object:property-change:accessible-name"), changes)
                self.assertNotIn(("frame", "object:property-change:accessible-description"), changes)
                self.assertEqual(clock.close(), 0)

    def test_the_links_action_opens_the_site_as_a_click_does(self):
        d = self.desktop
        for handler in (True, False):
            with self.subTest(handler=handler):
                clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
                opened = recording_handler(clock) if handler else None
                self.frame(clock)
                # The call returns, a box or not: one that waited for the box
                # would hold its answer until the box was closed.
                done = self.buses.probe("action", clock.proc.pid, "link")
                self.assertTrue(done["done"], done)
                if handler:
                    self.assertEqual(wait_for("the link's address", opened), [ADDRESS])
                    self.assertEqual(clock.windows_once_ticked(), [clock.wid], "no box after a good start")
                    self.assertEqual(opened(), [ADDRESS])
                else:
                    box = wait_for("the failure box",
                                   lambda: [w for w in d.windows(clock.proc.pid, "^Corvanel$") if w != clock.wid])[0]
                    found = self.buses.probe("tree", clock.proc.pid)["windows"]
                    texts = [n["name"] for n in everything(found)]
                    self.assertIn(BROWSER_FAILURE, texts)
                    d.activate(box)
                    d.key("Return")
                    wait_for("the failure box to close", lambda: d.windows(clock.proc.pid) == [clock.wid])
                self.assertEqual(clock.close(), 0)

    def test_the_link_leaves_the_tree_when_the_label_goes(self):
        # Ten times as fast: activated at 12:00:20, the label goes at 12:02:00,
        # about 10 s later.
        clock = self.start("2026-03-14 12:00:20", "C.UTF-8", speed=10)
        # What a screen reader listens to, from before the label can go; the
        # toolkit tells a child's going only to a tool that listens to either.
        listener = self.buses.listen(clock.proc.pid, 60, "object:children-changed", "object:state-changed")
        self.assertEqual(children(self.frame(clock))[2], ("link", LABEL_TEXT))
        wait_for("the label to go", lambda: clock.label()["visible"] == 0, timeout=30)
        heard = [json.loads(line) for line in listener.communicate(timeout=70)[0].splitlines()]
        self.assertIn({"type": "object:children-changed:remove", "source": "frame", "child": "link"}, heard)
        frame = self.frame(clock)
        self.assertEqual([role for role, _ in children(frame)], ["menu bar", "image"])
        self.assertNotIn("link", [n["role"] for n in everything([frame])])
        self.assertEqual(clock.close(), 0)

    def test_asking_for_every_property_at_once_does_not_crash(self):
        clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
        self.frame(clock)
        answers = self.buses.probe("getall", clock.proc.pid)
        # The application, the window, its menu bar, watch and link at least.
        self.assertGreaterEqual(len({path for path, _, _ in answers}), 5, answers)
        for path, iface, answer in answers:
            self.assertEqual(answer, "org.freedesktop.DBus.Error.NotSupported", (path, iface))
        self.assertIsNone(clock.proc.poll(), "the program ended")
        # Still answering, and property by property as before.
        frame = self.frame(clock)
        self.assertEqual((frame["name"], frame["children"][1]["name"]), ("Corvanel", "12:00"))
        self.assertEqual(clock.close(), 0)

    def test_tooltip_over_the_watch(self):
        d = self.desktop
        clock = self.start("2026-03-14 12:00:10", "C.UTF-8")
        d.activate(clock.wid)
        # The server hands the window both motions in order: the pointer
        # comes in, then moves over the watch.
        d.xdotool("mousemove", "--window", str(clock.wid), "160", "120")
        d.xdotool("mousemove", "--window", str(clock.wid), "162", "122")

        def tooltip():
            names = [w["name"] for w in self.buses.probe("tree", clock.proc.pid)["windows"]]
            return [n for n in names if n.startswith("Saturday")]
        shown = wait_for("the tooltip", tooltip, timeout=10, interval=0.3)
        t = local_time(clock.fake_now(), "UTC")
        self.assertRegex(shown[0], r"^Saturday, 14 March 2026 12:00:\d\d UTC$")
        self.assertIn(shown[0][len("Saturday, 14 March 2026 "):][:5], [t.strftime("%H:%M")])
        self.assertEqual(clock.close(), 0)


if __name__ == "__main__":
    main()
