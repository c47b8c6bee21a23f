"""The main window on a real desktop: its names, place, sizes, menu and close."""

import os
import unittest

from guilib import Clock, Desktop, WATCH_SIDE, main, wait_for


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.desktop = Desktop()
        self.addCleanup(self.desktop.close)

    def test_opens_named_centred_and_at_its_largest(self):
        d = self.desktop
        clock = Clock(d)
        self.assertIn('"Corvanel"', d.prop(clock.wid, "_NET_WM_NAME"))
        self.assertEqual(d.prop(clock.wid, "WM_CLASS"), 'WM_CLASS(STRING) = "corvanel", "corvanel"')
        # The icon follows the first frame on the screen.
        wait_for("the window's icon", lambda: "no such atom" not in d.prop(clock.wid, "_NET_WM_ICON").lower())

        x, y, width, height = clock.geometry()
        menu = height - WATCH_SIDE
        self.assertEqual(width, WATCH_SIDE)
        self.assertTrue(15 <= menu <= 40, f"menu bar {menu} high")
        left, right, top, bottom = d.frame_extents(clock.wid)
        outer_x, outer_y = x - left, y - top
        outer_w, outer_h = width + left + right, height + top + bottom
        # Centred: the frame's middle on the screen's, to the pixel a halving allows.
        self.assertLessEqual(abs(2 * outer_x + outer_w - d.width), 1, (outer_x, outer_w))
        self.assertLessEqual(abs(2 * outer_y + outer_h - d.height), 1, (outer_y, outer_h))

        hints = d.prop(clock.wid, "WM_NORMAL_HINTS")
        self.assertIn(f"maximum size: {WATCH_SIDE} by {height}", hints)
        self.assertNotIn("minimum size", hints)

        # Dragged larger: the window stays as it is. openbox takes the
        # requests in order: once the move after it shows, it has the size.
        d.xdotool("windowsize", str(clock.wid), "500", "600")
        d.xdotool("windowmove", str(clock.wid), str(x + 8), str(y + 8))
        wait_for("the window moved", lambda: clock.geometry()[:2] != (x, y), timeout=20)
        self.assertEqual(clock.geometry()[2:], (width, height))
        # Made smaller, then larger again than it may be: it stops at its largest.
        clock.resize_watch(200, 150)
        d.xdotool("windowsize", str(clock.wid), "400", "420")
        wait_for("the window at its largest", lambda: clock.geometry()[2:] == (width, height), timeout=20)

        # Dragged by the frame's lower right corner: smaller inward, and
        # outward no larger than at the start. openbox takes the press on its
        # frame and the motions after it in order.
        def drag_corner(dx, dy, size):
            cx, cy, cw, ch = clock.geometry()
            corner_x, corner_y = cx + cw + right - 1, cy + ch + bottom - 1
            d.xdotool("mousemove", str(corner_x), str(corner_y))
            d.xdotool("mousedown", "1")
            for step in range(1, 6):
                d.xdotool("mousemove", str(corner_x + dx * step // 5), str(corner_y + dy * step // 5))
            d.xdotool("mouseup", "1")
            wait_for(f"the window at {size[0]} x {size[1]} after the drag", lambda: clock.geometry()[2:] == size,
                     timeout=20)
        drag_corner(-80, -60, (width - 80, height - 60))
        drag_corner(200, 200, (width, height))

        # Maximised by a double click on the title bar: no larger either.
        clock.resize_watch(200, 150)
        x, y, _, _ = clock.geometry()
        d.xdotool("mousemove", str(x + 100), str(y - top // 2))
        d.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        wait_for("maximised", lambda: "MAXIMIZED" in d.prop(clock.wid, "_NET_WM_STATE"), timeout=20)
        wait_for("the maximised window at its largest", lambda: clock.geometry()[2:] == (width, height), timeout=20)
        d.screenshot("root", os.path.join(d.tmp, "max.png"))

    def test_menu_commands_by_their_captions(self):
        d = self.desktop
        clock = Clock(d)
        menu = clock.menu_height()
        # A click on "About" in the menu bar opens its popup with the two commands.
        d.click(clock.wid, 20, menu // 2)
        popups = wait_for("the menu", lambda: [w for w in d.windows(clock.proc.pid) if w != clock.wid])
        x, y, _, _ = clock.geometry()
        px, py, pw, ph = d.geometry(popups[0])
        self.assertEqual(py, y + menu, "the popup hangs under the menu bar")
        self.assertTrue(x <= px < x + 20, "the popup starts under the item")
        d.screenshot(popups[0], "/tmp/corvanel-menu.png")
        d.screenshot("root", "/tmp/corvanel-menu-screen.png")
        d.key("Escape")
        wait_for("the menu to close", lambda: d.windows(clock.proc.pid) == [clock.wid])

        # The captions' marked letters: Alt+A opens "&About", C is "About &Corvanel".
        clock.open_menu_by_key()
        d.key("c")
        boxes = wait_for("the About box", lambda: d.windows(clock.proc.pid, "^Information$"))
        bx, by, bw, bh = d.geometry(boxes[0])
        left, right, top, bottom = d.frame_extents(boxes[0])
        self.assertLessEqual(abs(2 * (bx - left) + bw + left + right - d.width), 2, "About box centred")
        d.screenshot(boxes[0], "/tmp/corvanel-about.png")
        # Ticks go on behind the modal box.
        before = len(clock.readings())
        wait_for("two ticks behind the box", lambda: len(clock.readings()) - before >= 2, timeout=20)
        d.activate(boxes[0])
        d.key("Return")
        wait_for("the About box to close", lambda: not d.windows(clock.proc.pid, "^Information$"))

    def test_close_ends_the_program_with_status_0(self):
        clock = Clock(self.desktop)
        self.assertEqual(clock.close(), 0)


if __name__ == "__main__":
    main()
