#!/usr/bin/env python3
"""Corvanel.exe under Wine, on its own Xvfb display with openbox.

    wine_test.py --bits 64|32 [--prefix TAG] MODE [TEST ...]

window    caption, style, menu captions, 320 x 320 client centred on the work
          area, the frame equal to corvanel-frame's (still and ticking across
          the top of the hour), the label, the activations, "Always on top"
          in the system menu, the clamp on enlarging and maximising, the
          label's size on narrower windows, closing.
label     the label going at the tick of the second rollover after the
          activation, the whole frame shown again without it, and the link
          gone from what a screen reader finds.
site      the About box, the Visit command and the label opening the site
          through a stand-in browser, and the failure box when the prefix
          has no browser for web addresses.
access    what a screen reader finds: the client's own accessible object, its
          name and description, the watch and the link as its children, the
          link's default action opening the site; the tooltip's text.
geometry  the hand geometry of the Windows build against the Linux build's
          over a whole day.
face      the larger face in Corvanel.exe decoded to exactly the bytes of
          assets/face@2x.bmp, and the face at a few device sizes the same
          bytes as the Linux build's.
hidpi     at LogPixels 96, 120, 144, 168 and 192: the client area 320 x 320
          logical and equal to corvanel-frame at the device size outside the
          label; the outer size, the label's font and its place following
          the DPI.

The clock runs on the real one, in a time zone of its own that sets the
local time it starts at (Wine reads the zone from TZ), so both builds run
every mode: no fake clock, whose 32-bit library hangs the 32-bit Wine
loader. A screenshot is taken just after a tick and equals the frame of
one of the seconds it may show (see WineCase.shown_frame).

Each mode is a list of cases run by harness/wine_session.py's runner on
one session: its own display and window manager, and a prefix of its own
under the test directory, named by --prefix (the mode by default; the hidpi
mode changes its prefix's density). Every check of a case is a subtest, so
the runner counts each failed check; TEST names test methods (or
Case.method) to run alone. Exit 0 passed, 1 failed, 77 skipped (this
machine cannot run the build), which ctest reports as skipped.
"""

import argparse
import os
import subprocess
import sys
import time

from clock_report import Report, seconds_of
from desktop_harness import lead_for
from pictures import crop_picture, keep_mismatch
from wine_session import (NOTICE, SITE_ADDRESS, SITE_LABEL, SITE_NAME, SOURCE, WORK, WineCase, clock_text,
                          label_mask, numbers, run_cases, set_log_pixels, unescape, wait_until, windows_path)

GEOMETRY_DUMP = os.environ.get("CORVANEL_GEOMETRY_DUMP", "")
FACE_DUMP = os.environ.get("CORVANEL_FACE_DUMP", "")

ABOUT_TEXT = "     Corvanel\n\n" + NOTICE + "\n\n  " + SITE_LABEL
BROWSER_FAILURE = "Unable to start web browser. Make sure you have it properly set-up on your system."

WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX, WS_VISIBLE = 0x00020000, 0x00010000, 0x10000000
WS_EX_TOPMOST = 0x00000008
SS_ICON = 0x3
IDOK = 1
WM_CLOSE = 0x0010
WM_SYSCOMMAND, SC_CLOSE = 0x0112, 0xF060
SW_MAXIMIZE, SW_RESTORE = 3, 9
ROLE_SYSTEM_CLIENT, ROLE_SYSTEM_LINK, ROLE_SYSTEM_GRAPHIC = 0x0A, 0x1E, 0x28


def white_pixels(image, rect):
    w, _, data = image
    l, t, r, b = rect
    return sum(1 for y in range(t, b) for x in range(l, r) if data[(y * w + x) * 3:(y * w + x) * 3 + 3] == b"\xff\xff\xff")


def system_menu(report):
    """The window's system menu as its report lists it: (id, kind, text) an
    item, kind separator, checked or item."""
    items = []
    for i in range(int(report.get("sysmenu_items", "0"))):
        item_id, kind, text = report.get("sysmenu.%d" % i, "-1||").split("|", 2)
        items.append((int(item_id), kind, text))
    return items


def topmost(facts):
    return (int(facts.get("exstyle", "0")) & WS_EX_TOPMOST) != 0


def minute_names(seconds):
    """The ways Wine's locale writes the minute of `seconds` (of the day):
    24-hour and 12-hour."""
    h, m = seconds // 3600 % 24, seconds // 60 % 60
    return {"%02d:%02d" % (h, m), "%d:%02d %s" % (h % 12 or 12, m, "AM" if h < 12 else "PM")}


# --- window -------------------------------------------------------------------------

class WindowTest(WineCase):
    """One program, started at 10:08:37 and left running for every method.
    They run in the order they are written (main builds the suite so): the
    start-up facts first, then the frame while the label still shows, the
    activations, the menu, the sizes, and the closing last."""

    @classmethod
    def set_up_case(cls, s):
        cls.report = s.start_clock(at="10:08:37")

    def test_caption_and_frame_style(self):
        report = self.report
        self.check(report.get("caption") == "Corvanel", "caption is Corvanel", report.get("caption", ""))
        style = int(report["style"])
        for bit, name in ((WS_CAPTION, "caption"), (WS_SYSMENU, "system menu"), (WS_THICKFRAME, "sizeable border"),
                          (WS_MINIMIZEBOX, "minimise box"), (WS_MAXIMIZEBOX, "maximise box")):
            self.check(style & bit == bit, "window has a " + name)

    def test_start_size(self):
        report = self.report
        _, _, cw, ch = numbers(report["client"])
        _, _, ww, wh = numbers(report["window"])
        self.check((cw, ch) == (320, 320), "client area is 320 x 320", "%d x %d" % (cw, ch))
        self.check((ww, wh) == tuple(numbers(report["max_outer"])), "outer size is AdjustWindowRectEx's for 320 x 320",
                   "%d x %d, max %s" % (ww, wh, report["max_outer"]))
        self.check((ww, wh) == (328, 366), "outer size is 328 x 366 with Wine's classic metrics", "%d x %d" % (ww, wh))

    def test_centred_on_the_work_area(self):
        report = self.report
        wx, wy, ww, wh = numbers(report["window"])
        ax, ay, aw, ah = numbers(report["work_area"])
        self.check((wx, wy) == (ax + (aw - ww) // 2, ay + (ah - wh) // 2), "window is centred on the work area",
                   "at %d,%d in %s" % (wx, wy, report["work_area"]))

    def test_seen_from_another_process(self):
        code, outside = self.s.inspect("window", "Corvanel", "5000", "CorvanelWatch")
        self.check(code == 0 and outside.get("window") == self.report["window"]
                   and outside.get("client") == self.report["client"],
                   "another process sees the same window and client rectangles", str(outside))

    def test_menu_bar(self):
        report = self.report
        self.check(report.get("menu_items") == "1" and report.get("menu.0") == "&About", "menu bar holds &About alone",
                   "%s: %s" % (report.get("menu_items"), report.get("menu.0")))
        self.check(report.get("menu.0.items") == "2", "&About holds two commands", report.get("menu.0.items", ""))
        self.check(report.get("menu.0.0") == "&Visit " + SITE_NAME, "first command is &Visit " + SITE_NAME,
                   report.get("menu.0.0", ""))
        self.check(report.get("menu.0.1") == "About &Corvanel", "second command is About &Corvanel",
                   report.get("menu.0.1", ""))

    def test_label_text_font_and_place(self):
        report = self.report
        self.check(report.get("label_visible") == "1" and report.get("label_text") == SITE_LABEL,
                   "the label shows " + SITE_LABEL)
        self.check(report.get("label_points") == "11", "the label is 11 points at the start-up width of 328",
                   report.get("label_points", ""))
        self.check(report.get("label_font") == "Arial -15 700 1", "the label's font is Arial bold underlined, 15 px",
                   report.get("label_font", ""))
        l, t, _, _ = label_mask(report)
        self.check((l, t) == (8, 296), "the label sits at 8, 296", "%d, %d" % (l, t))

    def test_start_frame(self):
        # Well inside the label's first minute: it still shows.
        report = self.s.refresh_report()
        image = self.check_frame(report, "still-320x320")
        self.check(report.get("label_visible") == "1" and white_pixels(image, label_mask(report)) > 150,
                   "the label's text is painted white over the face")

    def test_activation(self):
        """Another program takes the focus and gives it back: one more activation."""
        s = self.s
        report = s.refresh_report()
        before = int(report.get("activations", "0"))
        self.check(before >= 1 and report.get("timer") == "1", "the first activation has started the tick",
                   "%d activations, timer %s" % (before, report.get("timer")))
        other = subprocess.Popen([s.loader, s.require("win32-baseline.exe")], env=s.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.processes.append(other)
        s.inspect("window", "Win32 baseline", "30000")
        s.xdo("search", "--sync", "--name", "^Win32 baseline$", "windowactivate", "--sync")
        away = wait_until(lambda: s.inspect("window", "Win32 baseline", "5000")[1].get("foreground") == "1", 30)
        s.xdo("windowactivate", "--sync", s.xid)
        back = wait_until(lambda: s.inspect("window", "Corvanel", "5000")[1].get("foreground") == "1", 30)
        after = wait_until(s.refresh_report, 30, lambda r: int(r.get("activations", "0")) > before)
        self.check(away and back and int(after.get("activations", "0")) == before + 1 and after.get("timer") == "1",
                   "switching to another program and back activates the window once more",
                   "%d activations, then %s; the other program %s the foreground, then the window %s" % (
                       before, after.get("activations"), "took" if away else "never took",
                       "took it back" if back else "never took it back"))
        s.inspect("post", "Win32 baseline", str(WM_CLOSE))
        other.wait(timeout=30)

    def test_menu_opens_from_the_keyboard(self):
        """The menu, opened by its mnemonic: the screenshot is kept for a look."""
        s = self.s
        s.keys("alt+a")
        code, popup = s.inspect("window", "*", "20000", "#32768")
        self.check(code == 0, "Alt+A opens the &About menu")
        s.screenshot("menu-open")
        print("     menu screenshot: " + os.path.join(s.shots, "menu-open.png"))
        s.keys("Escape", "Escape")
        s.inspect("gone", "*", "#32768", "20000")

    def test_always_on_top(self):
        """"Always on top" sits below the system menu's standard items.
        Choosing it, as the menu does with WM_SYSCOMMAND, puts the window
        above the others and checks the item; choosing it again undoes both.
        The frame stays exact throughout."""
        s = self.s
        report = s.refresh_report()
        items = system_menu(report)
        ids = [item_id for item_id, _, _ in items]
        self.check(len(items) >= 3 and items[-1][2] == "Always on top" and items[-2][1] == "separator"
                   and SC_CLOSE in ids[:-2],
                   "the system menu ends with Always on top, after a separator below the standard items", repr(items))
        if not items or items[-1][2] != "Always on top":
            return
        command = items[-1][0]
        self.check(items[-1][1] == "item" and not topmost(report) and not topmost(self.wait_window(bool)),
                   "the window starts among the others, the item unchecked",
                   "%s, exstyle %s" % (items[-1][1], report.get("exstyle")))
        for step, on in (("chosen", True), ("chosen again", False)):
            s.inspect("post", "Corvanel", str(WM_SYSCOMMAND), str(command))
            outside = self.wait_window(lambda w: topmost(w) == on, 10)
            report = s.refresh_report()
            kind = system_menu(report)[-1][1]
            self.check(topmost(outside) == on and topmost(report) == on and kind == ("checked" if on else "item"),
                       "%s, the item %s WS_EX_TOPMOST and %s its check mark" % (
                           step, "sets" if on else "clears", "shows" if on else "clears"),
                       "exstyle %s outside, %s inside; the item is %s" % (
                           outside.get("exstyle"), report.get("exstyle"), kind))
            self.check_frame(report, "on-top" if on else "on-top-off")

    def test_enlarging_stops_at_the_start_size(self):
        """Through the window manager and by maximising, both stop at the
        start-up size; each from a smaller window, so the answer is the
        window's own."""
        s = self.s
        smaller = [300, 330]
        s.inspect("size", "Corvanel", *map(str, smaller))
        s.xdo("windowsize", s.xid, "700", "650")
        big = self.wait_window(lambda w: numbers(w["window"])[2:] != smaller)
        self.check(numbers(big["window"])[2:] == [328, 366] and numbers(big["client"])[2:] == [320, 320],
                   "dragging larger stops at 328 x 366 (client 320 x 320)",
                   "window %s, client %s" % (big["window"], big["client"]))
        s.inspect("size", "Corvanel", *map(str, smaller))
        s.inspect("size", "Corvanel", "900", "900")
        code, big = s.inspect("window", "Corvanel", "5000")
        self.check(numbers(big["window"])[2:] == [328, 366], "SetWindowPos larger stops at 328 x 366", big["window"])
        s.inspect("size", "Corvanel", *map(str, smaller))
        s.inspect("show", "Corvanel", str(SW_MAXIMIZE))
        maxed = self.wait_window(lambda w: w.get("maximized") == "1")
        self.check(maxed.get("maximized") == "1" and numbers(maxed["window"])[2:] == [328, 366]
                   and numbers(maxed["client"])[2:] == [320, 320],
                   "maximised, the window stays 328 x 366", "maximized %s, window %s, client %s" % (
                       maxed.get("maximized"), maxed.get("window"), maxed.get("client")))
        s.screenshot("maximised")
        s.inspect("show", "Corvanel", str(SW_RESTORE))
        self.wait_window(lambda w: w.get("maximized") == "0")
        s.inspect("size", "Corvanel", "328", "366")

    def test_narrower_windows(self):
        """The label's size follows the outer width, the label keeps to the
        bottom-left, and the frame is corvanel-frame's at the new size."""
        s = self.s
        for outer_w, outer_h, points in ((300, 330, 10), (256, 300, 9), (255, 290, 8)):
            s.inspect("size", "Corvanel", str(outer_w), str(outer_h))
            rep = s.refresh_report()
            got_w = numbers(rep["window"])[2]
            _, _, cw, ch = numbers(rep["client"])
            self.check(got_w == outer_w and rep.get("label_points") == str(points),
                       "outer width %d gives a %d-point label" % (outer_w, points),
                       "width %d, %s points" % (got_w, rep.get("label_points")))
            lt = numbers(rep["label_rect"])
            self.check(lt[0] == 8 and lt[1] == ch - 24,
                       "the label keeps 8 px from the left and its top 24 px above the bottom",
                       "%s in a %dx%d client" % (rep["label_rect"], cw, ch))
            self.check_frame(rep, "still-%dx%d" % (cw, ch))

    def test_closing(self):
        code = self.s.close_clock()
        self.check(code == 0, "closing the window ends the program with exit code 0", "exit %s" % code)


class RunningClockTest(WineCase):
    def test_running_clock(self):
        """Every second's damaged rectangles leave the screen equal to the
        whole frame of the second shown, across the top of the hour where
        every hand moves: a screenshot after each tick from 10:59:58 until
        five whole frames, one before the hour and one after."""
        s = self.s
        hour = 11 * 3600
        # Its zone is set before Wine starts it, so the lead before the hour
        # must outlast the start. A first start measures how long this
        # machine takes now, and the clock is then started twice that before.
        began = time.monotonic()
        s.start_clock()
        took = time.monotonic() - began
        if s.close_clock() is None:
            s.clock.kill()
            s.clock.wait()
        lead = lead_for(took, 10)
        print("     Wine took %.1f s to bring the window up: the clock starts %d s before the hour" % (took, lead))
        report = s.start_clock(at=clock_text(hour - lead))
        first = seconds_of(Report(s.report_path).readings()[0])
        if not self.check(first < hour - 1, "the window comes up before 10:59:59", "at %s" % clock_text(first)):
            s.close_clock()
            return
        shots, missed, last = [], [], None
        while True:
            now = int(s.local_now()) % 86400
            seen = sorted({t for t in shots if t is not None})
            # A loaded machine may not shoot every second: it has until 20 s past the hour.
            if (len(seen) >= 5 and seen[0] < hour <= seen[-1]) or now > hour + 20:
                break
            if now == last or now < hour - 2:
                time.sleep(0.05)
                continue
            last = now
            name = "ticking-%d" % len(shots)
            match, actual, expected, masks = self.shown_frame(report, name)
            shots.append(match)
            if match is None:
                missed.append(name)
                if len(missed) == 1:
                    keep_mismatch(s.shots, name, actual, expected, masks)
        self.check(not missed and len(seen) >= 5 and seen[0] < hour <= seen[-1],
                   "a running clock shows whole frames, second after second, over the top of the hour",
                   "matched %s; %s match no frame of the seconds they may show (first kept in %s)" % (
                       [clock_text(t) for t in seen], missed or "none", s.shots))
        print("     the shots show %s" % " ".join(clock_text(t) for t in seen))
        s.close_clock()


# --- label ---------------------------------------------------------------------------

class LabelTest(WineCase):
    def test_label_goes(self):
        """The label shows for the rest of the activation's minute and the
        whole next one: it goes at the first tick of the minute after, on the
        real clock. The frame shows whole again, and the link leaves what a
        screen reader finds."""
        s = self.s
        s.start_clock(at="10:08:54")
        log = Report(s.report_path)

        def due():
            """When the label should go: the minute after the one after the last activation."""
            return (seconds_of(log.activations()[-1]) // 60 + 2) * 60
        # Waits for the clock, however slow the machine: until the label goes,
        # or half a minute of the clock past its time.
        while not any(line.startswith("label visible=0") for line in log.lines()):
            if int(s.local_now()) % 86400 > due() + 30:
                break
            time.sleep(0.2)
        lines = log.lines()
        hidden = [i for i, line in enumerate(lines) if line.startswith("label visible=0")]
        if not self.check(bool(hidden), "the label goes", "still shown at %s" % clock_text(s.local_now())):
            return
        readings = [line.split()[1] for line in lines[:hidden[0]] if line.startswith("now ")]
        last_activation = [lines[i + 1].split()[1] for i in range(hidden[0]) if lines[i] == "activate"][-1]
        due = (seconds_of(last_activation) // 60 + 2) * 60
        self.check(seconds_of(readings[-1]) // 60 == due // 60 and seconds_of(readings[-2]) < due,
                   "it goes at the first tick of the minute after the activation's next one",
                   "activated at %s, gone at the tick of %s after %s" % (last_activation, readings[-1], readings[-2]))
        print("     activated at %s, gone at the tick of %s" % (last_activation, readings[-1]))

        report = s.refresh_report()
        self.check(report.get("label_visible") == "0", "the window reports the label gone")
        self.check_frame(report, "label-gone")

        _, children = self.read_accessible()
        self.check([c["role"] for c in children] == [ROLE_SYSTEM_GRAPHIC],
                   "once the label has gone, the watch is the only child", repr(children))
        code, done = s.inspect("follow", "Corvanel", "2")
        self.check(code != 0, "and the link's action is no more", repr(done))
        self.check(s.close_clock() == 0, "closing the window ends the program with exit code 0")


# --- site -------------------------------------------------------------------------------

HTTPS_KEY = "HKLM\\Software\\Classes\\https"


def register_browser(s, record):
    # The stand-in browser writes the address it was given.
    command = '"%s" record-url "%s" "%%1"' % (windows_path(s.require("corvanel-inspect.exe")), windows_path(record))
    s.reg("delete", HTTPS_KEY, "/f")
    s.reg("add", HTTPS_KEY, "/ve", "/d", "URL:HyperText Transfer Protocol with privacy", "/f")
    s.reg("add", HTTPS_KEY, "/v", "URL Protocol", "/d", "", "/f")
    s.reg("add", HTTPS_KEY + "\\shell\\open\\command", "/ve", "/d", command, "/f")


def wait_file(path, timeout):
    end = time.time() + timeout
    while time.time() < end:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            time.sleep(0.2)
            with open(path, encoding="utf-8", errors="replace") as f:
                return f.read().replace("\r\n", "\n")
        time.sleep(0.1)
    return None


def read_box(s, title):
    code, box = s.inspect("dialog", title, "8000")
    if code != 0:
        return None
    children = box.get("child", [])
    if isinstance(children, str):
        children = [children]
    box["children"] = [c.split("|", 5) for c in children]
    return box


def check_box(test, box, name, caption, text, icon):
    if not test.check(box is not None, name + " appears"):
        return
    test.check(box["caption"] == caption, name + " is titled " + caption, box["caption"])
    statics = [unescape(c[5]) for c in box["children"] if c[0].lower() == "static" and c[3] == "1"]
    test.check(text in statics, name + " shows its text exactly", repr(statics))
    buttons = [(c[1], c[5]) for c in box["children"] if c[0].lower() == "button" and c[3] == "1"]
    test.check(buttons == [(str(IDOK), "OK")], name + " has one OK button", repr(buttons))
    icons = [c for c in box["children"] if c[0].lower() == "static" and c[3] == "1" and int(c[2]) & 0x1F == SS_ICON
             and c[4] == "1"]
    test.check(bool(icons) == icon, name + (" shows the information icon" if icon else " shows no icon"), repr(icons))
    test.check(box.get("owner") == "Corvanel" and box.get("owner_enabled") == "0", name + " is modal to the main window",
               "owner %r enabled %s" % (box.get("owner"), box.get("owner_enabled")))


def close_box(test, s, title):
    s.inspect("press", title, str(IDOK))
    code, _ = s.inspect("gone", title, "#32770", "5000")
    test.check(code == 0, "OK closes the box titled " + title)


def click_label(s, report):
    x, y, _, _ = numbers(report["client"])
    l, t, r, b = label_mask(report)
    s.xdo("mousemove", str(x + (l + r) // 2), str(y + (t + b) // 2))
    time.sleep(0.3)
    s.xdo("click", "1")


class SiteTest(WineCase):
    def test_site(self):
        s = self.s
        record = os.path.join(WORK, "opened-win%d%s.txt" % (s.bits, self.wine_run.tag))
        if os.path.exists(record):
            os.remove(record)
        register_browser(s, record)
        report = s.start_clock()

        # About, chosen from the keyboard by the menu's mnemonics.
        s.keys("alt+a", "c")
        box = read_box(s, "Information")
        if box:
            s.screenshot("about-box")
        check_box(self, box, "the About box", "Information", ABOUT_TEXT, icon=True)
        if box:
            # The clock runs behind a modal box: its nested loop delivers ticks.
            x, y, w, h = numbers(report["client"])
            sub = (x + 130, y + 220, 60, 60)  # the seconds sub-dial
            first = crop_picture(s.screenshot("about-box-1"), sub)
            moved = wait_until(lambda: crop_picture(s.screenshot("about-box-2"), sub) != first, 20)
            self.check(moved, "the second hand moves while the About box is open")
            close_box(self, s, "Information")

        # Visit, from the menu; then the label.
        s.keys("alt+a", "v")
        opened = wait_file(record, 15)
        self.check(opened == SITE_ADDRESS + "\n", "&Visit hands " + SITE_ADDRESS + " to the browser", repr(opened))
        self.check(not s.box_once_ticked("Corvanel") if opened else True, "no failure box when the browser starts")
        os.remove(record) if os.path.exists(record) else None

        # The hand cursor over the label only.
        x, y, _, _ = numbers(report["client"])
        l, t, r, b = label_mask(report)
        s.xdo("mousemove", str(x + (l + r) // 2), str(y + (t + b) // 2))
        self.check(wait_until(lambda: s.refresh_report().get("cursor_hand") == "1", 20),
                   "the cursor is the hand over the label")
        s.xdo("mousemove", str(x + 250), str(y + 60))
        self.check(wait_until(lambda: s.refresh_report().get("cursor_hand") == "0", 20),
                   "the cursor is the arrow over the face")

        # A click on the face beside the label opens nothing. Once the window
        # has handled it, the label's click goes to a browser of its own, which
        # starts after the face's would have, and runs as long.
        s.xdo("click", "1")
        s.next_tick()
        label_record = record + ".label"
        if os.path.exists(label_record):
            os.remove(label_record)
        register_browser(s, label_record)
        click_label(s, report)
        opened = wait_file(label_record, 15)
        self.check(not os.path.exists(record), "a click on the face opens nothing", "%s was written" % record)
        self.check(opened == SITE_ADDRESS + "\n", "a click on the label hands " + SITE_ADDRESS + " to the browser", repr(opened))

        # No browser registered for https: the shell refuses, both ways show the box.
        s.reg("delete", HTTPS_KEY, "/f")
        s.keys("alt+a", "v")
        box = read_box(s, "Corvanel")
        if box:
            s.screenshot("failure-box")
        check_box(self, box, "the failure box after &Visit", "Corvanel", BROWSER_FAILURE, icon=False)
        if box:
            close_box(self, s, "Corvanel")
        click_label(s, report)
        box = read_box(s, "Corvanel")
        check_box(self, box, "the failure box after a click on the label", "Corvanel", BROWSER_FAILURE, icon=False)
        if box:
            close_box(self, s, "Corvanel")

        code = s.close_clock()
        self.check(code == 0, "closing the window ends the program with exit code 0", "exit %s" % code)


# --- access ----------------------------------------------------------------------------

class AccessTest(WineCase):
    def test_access(self):
        s = self.s
        record = os.path.join(WORK, "opened-access-win%d%s.txt" % (s.bits, self.wine_run.tag))
        if os.path.exists(record):
            os.remove(record)
        register_browser(s, record)
        report = s.start_clock(at="10:08:20")
        started = seconds_of(Report(s.report_path).readings()[0])

        me, children = self.read_accessible()
        read = int(s.local_now())
        if not self.check(me is not None, "AccessibleObjectFromWindow with OBJID_CLIENT reaches the window's object"):
            return
        self.check(me["role"] == ROLE_SYSTEM_CLIENT and me["name"] == "Corvanel", "the client is named Corvanel",
                   "role %d, name %r" % (me["role"], me["name"]))
        roles = [(c["role"], c["name"]) for c in children]
        self.check([r for r, _ in roles] == [ROLE_SYSTEM_GRAPHIC, ROLE_SYSTEM_LINK],
                   "its children are the watch, a graphic, and the link", repr(roles))
        if len(children) != 2:
            return
        watch, link = children
        # A minute the clock has lived through: from its start to the reading.
        minutes = set().union(*(minute_names(t % 86400) for t in range(started, started + (read - started) % 86400 + 1,
                                                                        60))) | minute_names(read % 86400)
        year = time.strftime("%Y", time.gmtime(read))
        self.check(watch["name"] in minutes and me["description"].endswith(" " + watch["name"])
                   and year in me["description"],
                   "the watch is named with the time to the minute, the client described with the date and it",
                   "watch %r (the clock's minutes %s), description %r, year %s" % (
                       watch["name"], sorted(minutes), me["description"], year))
        self.check(link["name"] == SITE_LABEL and link["value"] == SITE_ADDRESS and link["action"] == "Jump",
                   "the link is named %s, leads to %s, and jumps" % (SITE_LABEL, SITE_ADDRESS), repr(link))

        # The tooltip over the watch: the date and the time to the second, of
        # a second between the hover and the reading of the text.
        x, y, w, h = numbers(report["client"])
        hovered = int(s.local_now())
        s.xdo("mousemove", str(x + w // 2), str(y + h // 3))
        time.sleep(0.3)
        s.xdo("mousemove", str(x + w // 2 + 3), str(y + h // 3 + 3))
        code, tip = s.inspect("tooltip", "Corvanel", "20000")
        shown = int(s.local_now())
        date = me["description"][:-len(watch["name"])]
        starts = {date + name.split()[0] + ":" for t in range(hovered, shown + 1) for name in minute_names(t % 86400)}
        self.check(code == 0 and any(tip.get("text", "").startswith(start) for start in starts),
                   "the tooltip shows the date and the time to the second", "%r, expected one of %r" % (tip, starts))
        s.xdo("mousemove", "0", "0")

        # The link's default action: as a click, through Label1Click.
        code, done = s.inspect("follow", "Corvanel", "2")
        self.check(code == 0 and int(done.get("ms", "99999")) < 2000, "accDoDefaultAction on the link returns at once",
                   repr(done))
        opened = wait_file(record, 15)
        self.check(opened == SITE_ADDRESS + "\n", "the link's action hands " + SITE_ADDRESS + " to the browser",
                   repr(opened))
        self.check(not s.box_once_ticked("Corvanel") if opened else True, "no failure box when the browser starts")
        s.close_clock()

        # No browser: the failure box, as after a click.
        s.wineserver("-k")
        s.reg("delete", HTTPS_KEY, "/f")
        s.start_clock()
        code, done = s.inspect("follow", "Corvanel", "2")
        self.check(code == 0 and int(done.get("ms", "99999")) < 2000,
                   "with no browser, the action still returns at once", repr(done))
        box = read_box(s, "Corvanel")
        check_box(self, box, "the failure box after the link's action", "Corvanel", BROWSER_FAILURE, icon=False)
        if box:
            close_box(self, s, "Corvanel")
        self.check(s.close_clock() == 0, "closing the window ends the program with exit code 0")


# --- geometry -------------------------------------------------------------------------

class GeometryTest(WineCase):
    display_needed = False

    def test_geometry(self):
        s = self.s
        linux = self.linux_dump(GEOMETRY_DUMP, "geometry")
        if linux is None:
            return
        code, windows = s.run(s.require("corvanel-geometry-dump.exe"), timeout=300)
        self.check(code == 0, "the %d-bit geometry dump runs" % s.bits)
        a = linux.splitlines()
        b = windows.splitlines()
        differ = [x for x, y in zip(a, b) if x != y]
        self.check(len(a) == len(b) and not differ and len(a) > 0,
                   "the %d-bit build places every hand as the Linux build does, every second of a day at %d sizes"
                   % (s.bits, len({line.split()[0] for line in a})),
                   "%d of %d hours differ, first: linux %r, windows %r" % (
                       len(differ), len(a), differ[0] if differ else "", b[a.index(differ[0])] if differ else ""))


# --- face -------------------------------------------------------------------------

class FaceTest(WineCase):
    display_needed = False

    def test_face(self):
        s = self.s
        linux = self.linux_dump(FACE_DUMP, "face")
        if linux is None:
            return
        linux = linux.splitlines()
        decoded = os.path.join(WORK, "decoded-face@2x-win%d.bmp" % s.bits)
        if os.path.exists(decoded):
            os.remove(decoded)
        code, out = s.run(s.require("corvanel-face-dump.exe"), windows_path(s.require("Corvanel.exe")), "--decoded",
                          windows_path(decoded), timeout=120)
        windows = [line for line in out.splitlines() if line and not line.startswith("wine:")]
        self.check(code == 0, "the %d-bit face dump runs" % s.bits, out.strip())
        with open(os.path.join(SOURCE, "assets", "face@2x.bmp"), "rb") as f:
            shipped = f.read()
        got = open(decoded, "rb").read() if os.path.exists(decoded) else b""
        self.check(got == shipped, "the PNG in Corvanel.exe decodes with WIC to exactly the bytes of "
                   "assets/face@2x.bmp", "%d bytes, %s" % (len(got), decoded))
        differ = [(a, b) for a, b in zip(linux, windows) if a != b]
        self.check(len(linux) == len(windows) and len(linux) > 1 and not differ,
                   "the %d-bit build scales the face to the Linux build's bytes at %d sizes" % (s.bits, len(linux) - 1),
                   "linux %r, windows %r" % (differ[0] if differ else linux, "" if differ else windows))


# --- hidpi ------------------------------------------------------------------------

class HiDpiTest(WineCase):
    def test_every_density(self):
        s = self.s
        outer_sizes = {}
        try:
            for dpi in (96, 120, 144, 168, 192):
                set_log_pixels(s, dpi)
                report = s.start_clock(at="10:08:37")
                side = (320 * dpi + 48) // 96
                name = "dpi-%d" % dpi
                self.check(report.get("dpi") == str(dpi), "%s: the window reads %d DPI" % (name, dpi),
                           report.get("dpi", ""))
                _, _, cw, ch = numbers(report["client"])
                self.check((cw, ch) == (side, side),
                           "%s: the client area is 320 x 320 logical, %d x %d" % (name, side, side), "%d x %d" % (cw, ch))
                ww, wh = numbers(report["window"])[2:]
                self.check((ww, wh) == tuple(numbers(report["max_outer"])),
                           "%s: the outer size is AdjustWindowRectExForDpi's for the client at %d DPI" % (name, dpi),
                           "%d x %d, max %s" % (ww, wh, report["max_outer"]))
                outer_sizes[dpi] = (ww - cw, wh - ch)
                # The font rule reads the outer width at 96 DPI: 328 at every density.
                self.check(report.get("label_points") == "11",
                           "%s: the label is 11 points, from the outer width at 96 DPI" % name,
                           "%s points, outer width %d" % (report.get("label_points"), ww))
                want_height = -((11 * dpi + 36) // 72)
                font = report.get("label_font", "").split()
                self.check(font[-3:] == [str(want_height), "700", "1"],
                           "%s: the label's font is bold underlined, %d px high" % (name, -want_height),
                           report.get("label_font", ""))
                l, t, _, _ = label_mask(report)
                place = ((8 * dpi + 48) // 96, side - (24 * dpi + 48) // 96)
                self.check((l, t) == place, "%s: the label sits at %d, %d" % (name, place[0], place[1]),
                           "%d, %d" % (l, t))
                self.check_frame(report, name)
                s.close_clock()
        finally:
            set_log_pixels(s, 96)
        borders = [outer_sizes[d] for d in sorted(outer_sizes)]
        self.check(all(a[0] <= b[0] and a[1] < b[1] for a, b in zip(borders, borders[1:])),
                   "the frame, caption and menu bar grow with the DPI", repr(outer_sizes))


CASES = {"window": (WindowTest, RunningClockTest), "label": (LabelTest,), "site": (SiteTest,), "access": (AccessTest,),
         "geometry": (GeometryTest,), "face": (FaceTest,), "hidpi": (HiDpiTest,)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("--prefix", help="the prefix's name under the test directory (default: the mode)")
    parser.add_argument("mode", choices=sorted(CASES))
    parser.add_argument("tests", nargs="*", help="test methods, or Case.method, of the mode to run alone")
    args = parser.parse_args()
    return run_cases("wine_test", "%d-bit %s" % (args.bits, args.mode), args.bits, "-" + (args.prefix or args.mode),
                     CASES[args.mode], args.tests)


if __name__ == "__main__":
    sys.exit(main())
