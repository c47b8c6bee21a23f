"""What a screen reader finds over AT-SPI on Wayland, on a real Weston: a
frame named Corvanel and described with the date and time, holding the menu
bar, the watch as an image named with the time and the link while the label
shows; the tooltip over the watch, a popup of the window; and the label's
life: shown at the start, gone at the second rollover after the window's
activation, one to two minutes later, and gone for good, the link with it.

A headless Weston has no seat: the tooltip and the activation need the
Weston on its X11 backend, whose pointer the test moves."""

import json
import os
import subprocess
import unittest

from atspi import Buses, children, everything
from guilib import (LABEL_TEXT, WATCH_SIDE, check_label_life, label_hidden_after, local_epoch, local_time,
                    match_watch, shown_during, wait_for)
from waylandlib import WaylandClock, main, park_pointer, watch_on_screen
from weston import Weston
import guilib



class WaylandAccessibilityTest(unittest.TestCase):
    def start(self, start_text, speed=None, **weston_options):
        self.weston = Weston(**weston_options)
        self.addCleanup(self.weston.close)
        self.buses = Buses(self.weston.tmp, self.weston.env())
        self.addCleanup(self.buses.close)
        clock = WaylandClock(self.weston, local_epoch(start_text, "UTC"), env=self.buses.clock_env(), speed=speed)
        self.addCleanup(clock.stop)
        return clock

    def frame(self, clock):
        """The program's window over AT-SPI."""
        def found():
            frames = [w for w in self.buses.probe("tree", clock.proc.pid)["windows"] if w["role"] == "frame"]
            return frames[0] if frames and len(frames[0]["children"]) >= 2 else None
        return wait_for("the window over AT-SPI", found, timeout=15, interval=0.3)

    def test_a_frame_holding_the_menu_the_watch_and_the_link(self):
        clock = self.start("2026-03-14 12:00:10")
        frame = self.frame(clock)
        self.assertEqual((frame["name"], frame["description"]), ("Corvanel", "Saturday, 14 March 2026 12:00"))
        self.assertEqual(children(frame), [("menu bar", ""), ("image", "12:00"), ("link", LABEL_TEXT)])
        self.assertEqual([c["index"] for c in frame["children"]], [0, 1, 2])
        watch, link = frame["children"][1], frame["children"][2]
        self.assertEqual(watch["children"], [], "the link is the window's, not the watch's")
        self.assertEqual(link["actions"], ["Press"])
        self.assertIn("showing", link["states"])

    def test_tooltip_over_the_watch(self):
        clock = self.start("2026-03-14 12:00:10", seat=True)
        clock.on_screen()
        shot = self.weston.screenshot(os.path.join(clock.root, "before-tooltip.png"))
        candidates = [local_time(clock.fake_now() + d, "UTC").strftime("%H:%M:%S") for d in (-1, 0, 1)]
        x, y, _, _ = watch_on_screen(clock, shot, WATCH_SIDE, WATCH_SIDE, candidates)
        self.weston.pointer(x + 160, y + 120)
        self.weston.pointer(x + 162, y + 122)

        def tooltip():
            names = [w["name"] for w in self.buses.probe("tree", clock.proc.pid)["windows"] if w["role"] == "tool tip"]
            return [n for n in names if n.startswith("Saturday")]
        shown = wait_for("the tooltip", tooltip, timeout=10, interval=0.3)
        t = local_time(clock.fake_now(), "UTC")
        self.assertRegex(shown[0], r"^Saturday, 14 March 2026 12:00:\d\d UTC$")
        self.assertIn(shown[0][len("Saturday, 14 March 2026 "):][:5], [t.strftime("%H:%M")])
        windows = clock.windows()
        popups = [w for w in windows if w["kind"] == "popup"]
        self.assertTrue(popups, "no popup in the protocol log")
        self.assertIs(popups[0]["parent"], windows[0], "the tooltip's popup hangs off the window")
        self.assertTrue(popups[0]["configures"], "Weston placed no popup")

    def test_the_label_goes_one_to_two_minutes_after_activation_for_good(self):
        # Ten times as fast: activated at 12:00:20, the label goes at 12:02:00, about 10 s later.
        clock = self.start("2026-03-14 12:00:20", speed=10, seat=True)
        self.assertEqual(clock.label()["visible"], 1)
        # Listening from before the label can go.
        listener = self.buses.listen(clock.proc.pid, 60, "object:children-changed", "object:state-changed")
        self.assertEqual(children(self.frame(clock))[2], ("link", LABEL_TEXT))
        activated, hidden = label_hidden_after(self, clock)
        check_label_life(self, activated, hidden)
        heard = [json.loads(line) for line in listener.communicate(timeout=70)[0].splitlines()]
        self.assertIn({"type": "object:children-changed:remove", "source": "frame", "child": "link"}, heard)

        # Another window takes the focus and goes: the clock is activated
        # again, and two rollovers later the label is still gone.
        before, told = len(clock.activations()), len(clock.messages())
        other = subprocess.Popen(["weston-flower"], env=self.weston.env(**self.weston.client_env()),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 preexec_fn=guilib.die_with_parent)
        self.addCleanup(lambda: other.poll() is None and (other.kill(), other.wait()))
        wait_for("the other window to take the keyboard", lambda: any(
            not m.sent and m.name == "leave" and m.object.startswith("wl_keyboard@") for m in clock.messages()[told:]),
            timeout=30)
        other.terminate()
        other.wait(10)
        wait_for("the activation after", lambda: clock.activations()[before:], timeout=30)
        # Read by the clock itself, a loaded machine's ticks lagging or not.
        rollovers = local_time((clock.fake_now() // 60 + 2) * 60 + 5, "UTC").strftime("%H:%M:%S")
        wait_for("two more rollovers", lambda: clock.readings()[-1][:8] >= rollovers, timeout=40)
        lines = clock.report.lines()
        gone = next(i for i, line in enumerate(lines) if line.startswith("label visible=0"))
        self.assertEqual([line for line in lines[gone:] if line.startswith("label visible=1")], [])
        frame = self.frame(clock)
        self.assertEqual([role for role, _ in children(frame)], ["menu bar", "image"])
        self.assertNotIn("link", [n["role"] for n in everything([frame])])

        # And gone from the screen: the watch area is the bare frame.
        park_pointer(self.weston)
        shot, candidates = shown_during(
            clock, lambda: self.weston.screenshot(os.path.join(guilib.ARGS.work, "wayland-label-gone.png")))
        crop = watch_on_screen(clock, shot, WATCH_SIDE, WATCH_SIDE, candidates)
        match_watch(self, clock, "wayland-label-gone", shot, crop, None, candidates)


if __name__ == "__main__":
    main()
