"""What the window tests share beyond the desktop (desktop_harness) and
the pictures (pictures): the clock started in an empty home under a known
time, and its watch area matched against the frame tool's pictures.
"""

import argparse
import datetime
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest
import zoneinfo

from clock_report import Report
from desktop_harness import EXIT_BOUND, LIBFAKETIME, WATCH_SIDE, Desktop, clean_tree, die_with_parent  # noqa: F401
from desktop_harness import exit_status, lead_for, threads_waiting, wait_for  # noqa: F401
from pictures import differences, keep_mismatch, read_picture
import desktop_harness
import pictures

ARGS = None  # filled by main(): --clock, --frame, --work, --source


# The site's values as the program shows them.
ADDRESS = "https://www.corvanel.example"
LABEL_TEXT = "www.corvanel.example"
BROWSER_FAILURE = "Unable to start web browser. Make sure you have it properly set-up on your system."


def main():
    """Parses the paths CTest passes and runs the file's unittest cases."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clock", required=True)
    parser.add_argument("--frame", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    for name in ("clock", "frame", "work", "source"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.work, exist_ok=True)
    desktop_harness.use_fonts(font_config("Liberation Sans"))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def font_config(sans_serif):
    """The tests' own font configuration with `sans_serif` for the menu."""
    return desktop_harness.font_config(ARGS.work, sans_serif)


def local_epoch(text, tz):
    """Seconds since the epoch of a local time 'YYYY-MM-DD HH:MM:SS' in zone
    `tz`; in an ambiguous hour, its first (summer) occurrence."""
    naive = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    return naive.replace(tzinfo=zoneinfo.ZoneInfo(tz), fold=0).timestamp()


def local_time(epoch, tz):
    return datetime.datetime.fromtimestamp(epoch, zoneinfo.ZoneInfo(tz))


def fake_time(start_epoch, tz, speed=None):
    """What starts a program's clock at `start_epoch` (None: the real time)."""
    if start_epoch is None:
        return {}
    if speed:
        # A start time and a pace: every clock of the process, the timers'
        # too, runs `speed` times as fast from the start.
        return {"LD_PRELOAD": LIBFAKETIME,
                "FAKETIME": "@" + local_time(start_epoch, tz).strftime("%Y-%m-%d %H:%M:%S") + f" x{speed}"}
    # An offset from the real time of day; the timers' monotonic clock is
    # left alone, as an offset could make it negative.
    return {"LD_PRELOAD": LIBFAKETIME, "FAKETIME": f"{start_epoch - time.time():+.3f}",
            "FAKETIME_DONT_FAKE_MONOTONIC": "1"}


class ReportedClock:
    """What a running clock tells through its test report, and its time.
    Its maker sets report, start_epoch, real_start and speed."""

    def fake_now(self):
        """Roughly what the clock reads now."""
        return (self.start_epoch or self.real_start) + (time.time() - self.real_start) * self.speed

    def readings(self):
        return self.report.readings()

    def activations(self):
        """The clock reading taken at each activation of the window."""
        return self.report.activations()

    def label(self):
        """The last label state the program reported, as a dict of ints."""
        return self.report.label()


class Clock(ReportedClock):
    """The program running on a desktop, its clock started at `start_epoch`
    (seconds since the epoch; None for the real time) and going on from there;
    `tz` None leaves it the system's zone, `wrapper` runs it through a command."""

    def __init__(self, desktop, start_epoch=None, tz="UTC", env=None, report=True, speed=None, wrapper=()):
        self.desktop = desktop
        self.tz = tz
        self.root = tempfile.mkdtemp(prefix="clock-", dir=desktop.tmp)
        self.tree = os.path.join(self.root, "tree")
        full_env = desktop.base_env(QT_QPA_PLATFORM="xcb", **clean_tree(self.tree))
        if tz is not None:
            full_env["TZ"] = tz
        self.report_path = os.path.join(self.root, "report.txt")
        self.report = Report(self.report_path)
        if report:
            full_env["CORVANEL_TEST_REPORT"] = self.report_path
        if env:
            full_env.update(env)
        self.start_epoch = start_epoch
        self.speed = speed or 1
        full_env.update(fake_time(start_epoch, tz, speed))
        self.real_start = time.time()
        self.log_path = os.path.join(self.root, "clock.log")
        with open(self.log_path, "w") as log:
            self.proc = subprocess.Popen([*wrapper, ARGS.clock], env=full_env, cwd=self.root, stdout=log,
                                         stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        desktop.procs.append(self.proc)
        try:
            self.wid = wait_for("the clock's window", lambda: desktop.windows(self.proc.pid, "^Corvanel$"))[0]
        except AssertionError:
            with open(self.log_path) as log:
                raise AssertionError(f"no window; exit status {self.proc.poll()}, output: {log.read()!r}; "
                                     f"openbox status {desktop.openbox.poll()}, log {open(desktop.wm_log).read()!r}, "
                                     f"windows: {desktop.run('xwininfo', '-root', '-tree', check=False)!r}")
        # The window is on show once the first tick has painted.
        wait_for("the first ticks", lambda: len(self.readings()) >= 2 if report else True)
        self.initial = self.geometry()

    def geometry(self):
        return self.desktop.geometry(self.wid)

    def windows_once_ticked(self):
        """The clock's windows, shown or not yet, once it has ticked again. A
        box that something before made is there by then: the box is made
        before the loop that runs the tick after it."""
        self.next_tick()
        return self.desktop.windows(self.proc.pid, shown=False)

    def open_menu_by_key(self):
        """Opens "&About" with its marked letter; returns once it is on show."""
        self.desktop.activate(self.wid)
        self.desktop.key("alt+a")
        wait_for("the menu", lambda: [w for w in self.desktop.windows(self.proc.pid) if w != self.wid], timeout=20)

    def menu_height(self):
        """The menu bar's height: what the window has above the watch area."""
        return self.initial[3] - WATCH_SIDE

    def resize_watch(self, width, height):
        """Asks the window manager for a watch area of width x height."""
        self.desktop.xdotool("windowsize", str(self.wid), str(width), str(height + self.menu_height()))
        wait_for(f"watch area {width}x{height}",
                 lambda: self.geometry()[2:] == (width, height + self.menu_height()), timeout=20)
        self.next_tick()

    def next_tick(self, timeout=10):
        """Returns once the clock has read the time again: what the server
        told the program before, a new size among it, and the paint that
        follows, it has handled by then."""
        ticks = len(self.readings())
        wait_for("the next tick", lambda: len(self.readings()) > ticks, timeout=timeout)

    def close(self, timeout=EXIT_BOUND):
        """Closes the window as a user does (the window manager's Alt+F4);
        returns the exit status, which must come within `timeout` of the press."""
        # On a loaded machine openbox can take the key before the window is
        # active and close nothing: the program is then idle in its loop,
        # its window still there, and a user presses again.
        for attempt in range(2):
            self.desktop.activate(self.wid)
            self.desktop.key("alt+F4")
            try:
                return self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                if not self.desktop.windows(self.proc.pid, "^Corvanel$"):
                    raise AssertionError(f"the window closed, but the clock was still running {timeout} s after "
                                         f"Alt+F4; its threads wait in: {threads_waiting(self.proc.pid)}")
                print(f"clock: window still open {timeout:.0f} s after Alt+F4 (press {attempt + 1})",
                      file=sys.stderr)
        return exit_status(self.proc, timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


# --- the label's life -----------------------------------------------------------


def label_hidden_after(test, clock, timeout=40):
    """Waits for the label to go; returns the readings of the last
    activation before it and of the tick that hid it."""
    wait_for("the label to go", lambda: clock.label()["visible"] == 0, timeout=timeout)
    lines = clock.report.lines()
    hidden_at = next(i for i, line in enumerate(lines) if line.startswith("label visible=0"))
    readings = [line.split()[1] for line in lines[:hidden_at] if line.startswith("now ")]
    activations = [a for a in clock.activations() if a in readings]
    test.assertTrue(activations, "no activation before the label went")
    return activations[-1], readings[-1]


def check_label_life(test, activated, hidden):
    """Activated at hh:mm:ss, the label goes at the tick of hh:(mm+2):00,
    the second rollover after it (one to two minutes later)."""
    h, m, _ = (int(v) for v in activated.split(".")[0].split(":"))
    expected = f"{h + (m + 2) // 60:02d}:{(m + 2) % 60:02d}:0"
    test.assertTrue(hidden.startswith(expected), f"activated {activated}, hidden {hidden}")


# --- the site ---------------------------------------------------------------


def recording_handler(clock):
    """Makes a script that records its arguments the https handler in the
    clock's own tree; returns what reads the addresses it was given."""
    tree = os.path.join(clock.root, "tree")
    record = os.path.join(clock.root, "opened.txt")
    handler = os.path.join(clock.root, "handler.sh")
    with open(handler, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{record}"\n')
    os.chmod(handler, stat.S_IRWXU)
    os.makedirs(os.path.join(tree, "data", "applications"))
    with open(os.path.join(tree, "data", "applications", "test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test browser\n"
                f"Exec={handler} %u\nMimeType=x-scheme-handler/https;\nNoDisplay=true\n")
    with open(os.path.join(tree, "config", "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\nx-scheme-handler/https=test-browser.desktop\n")

    def opened():
        try:
            with open(record) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []
    return opened


# --- pictures ---------------------------------------------------------------


def frame_picture(time_text, width, height, out, face=None):
    return pictures.frame_picture(ARGS.frame, time_text, (width, height), out, face)


def match_watch(test, clock, name, shot, crop, mask, candidates, face=None):
    """Asserts that the watch area (`crop` of the window shot) equals the
    frame tool's picture for one of `candidates` (HH:MM:SS) outside `mask`;
    returns the time that matched."""
    actual = read_picture(shot, crop)
    masks = [mask] if mask else []
    best = None
    for t in candidates:
        expected_path = os.path.join(clock.root, f"frame-{t.replace(':', '')}-{crop[2]}x{crop[3]}.bmp")
        expected = read_picture(frame_picture(t, crop[2], crop[3], expected_path, face))
        count, _ = differences(actual, expected, masks)
        if count == 0:
            return t
        if best is None or count < best[0]:
            best = (count, t, expected)
    actual_path, diff_path = keep_mismatch(ARGS.work, name, actual, best[2], masks)
    test.fail(f"{name}: the watch area matches no frame of {candidates}; nearest {best[1]} with {best[0]} "
              f"pixels off; actual {actual_path}, difference {diff_path}")


def seconds_around(epoch, tz, before=2, after=2):
    return [local_time(epoch + d, tz).strftime("%H:%M:%S") for d in range(-before, after + 1)]


def shoot_mid_second(clock, path, wid=None):
    """A screenshot taken in the middle of a second of the clock's time, far
    from the tick at its start; returns (path, the second's epoch)."""
    wait_for("the middle of a second", lambda: 0.3 <= clock.fake_now() % 1 <= 0.6, timeout=3, interval=0.01)
    second = int(clock.fake_now())
    clock.desktop.screenshot(wid or clock.wid, path)
    return path, second


def shown_during(clock, take):
    """Runs `take` (a screenshot) and returns its result and the times the
    clock can have shown in it, "HH:MM:SS", from its own report: those it
    read while `take` ran, the last it read before, and the two before that,
    which a loaded machine may not have put on the screen yet."""
    before = len(clock.readings())
    result = take()
    return result, sorted({reading[:8] for reading in clock.readings()[max(0, before - 3):]})


def label_pixels(shot, crop, label, scale=1):
    """Where the label's white text lies in the watch area: the bounding box
    (x0, y0, x1, y1) of its pure white pixels and their number."""
    w, h, data = read_picture(shot, crop)
    x0, y0 = label["x"] * scale, label["y"] * scale
    x1, y1 = x0 + label["w"] * scale, y0 + label["h"] * scale
    box, count = None, 0
    for y in range(max(0, y0), min(h, y1)):
        for x in range(max(0, x0), min(w, x1)):
            i = (y * w + x) * 3
            if data[i:i + 3] == b"\xff\xff\xff":
                count += 1
                box = (x, y, x, y) if box is None else (min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return box, count
