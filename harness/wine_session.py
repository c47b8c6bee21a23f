#!/usr/bin/env python3
"""Corvanel.exe under Wine, as the Wine tests and benchmarks run it: a
session of the program on a Desktop of its own, in a prefix
wine_prefixes.py makes, and the unittest case and runner the Wine test
files list their cases over.

A Session starts the program with a test report (at a set local time, or
under a fake clock if asked), uses corvanel-inspect to look at and drive
its windows from outside, and reads the report's facts. A WineCase is a
unittest case on its mode's one session, each check a subtest of its own;
run_cases runs a file's cases on it.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from clock_report import Report, seconds_of
from desktop_harness import Desktop
from pictures import crop_picture, differences, frame_picture, keep_mismatch, read_picture, same_picture
from pictures import write_picture
from wine_prefixes import WINE_LOADERS, prepare_prefix, run_wineserver, wine_env

SOURCE = os.environ.get("CORVANEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..")))
WORK = os.environ.get("CORVANEL_TEST_DIR", os.path.join(tempfile.gettempdir(), "corvanel-wine"))
FRAME_TOOL = os.environ.get("CORVANEL_FRAME_TOOL", os.path.join(SOURCE, "build", "corvanel-frame"))

# The texts the program shows, from the cache values it is built from
# (tests/win32/CMakeLists.txt passes them).
SITE_ADDRESS = os.environ.get("CORVANEL_SITE_ADDRESS", "https://www.corvanel.example")
SITE_LABEL = os.environ.get("CORVANEL_SITE_LABEL", "www.corvanel.example")
SITE_NAME = os.environ.get("CORVANEL_SITE_NAME", "corvanel.example")
NOTICE = os.environ.get("CORVANEL_NOTICE", "\u00a9 2026 The Corvanel developers")

WM_APP = 0x8000
# The message that has Corvanel.exe write its facts: kReportFacts in app/win32/.
REPORT_FACTS = WM_APP + 1
# The exit code of a runner whose machine cannot run the build: ctest reports it skipped.
SKIP = 77


# --- the session ------------------------------------------------------------------

def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def parse_report(text):
    out = {}
    for line in text.splitlines():
        if "=" in line:
            key, value = line.split("=", 1)
            out.setdefault(key, []).append(value)
    return {k: v[0] if len(v) == 1 else v for k, v in out.items()}


def read_facts(path):
    """Every block of facts in a test report ("fact KEY=VALUE" lines, each
    block closed by "facts end"), as dicts."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        return []
    blocks, block = [], []
    for line in lines:
        if line.startswith("fact "):
            block.append(line[len("fact "):])
        elif line == "facts end":
            blocks.append(parse_report("\n".join(block)))
            block = []
    return blocks


def zone_for(local_time, utc_now):
    """A POSIX TZ value whose local time at `utc_now` (seconds since the
    epoch) is `local_time` ("HH:MM:SS"), and its offset east of UTC in
    seconds, kept within half a day either way."""
    h, m, s = (int(v) for v in local_time.split(":"))
    offset = (h * 3600 + m * 60 + s - int(utc_now)) % 86400
    if offset >= 43200:
        offset -= 86400
    # POSIX counts the offset west of UTC: a zone ahead of it has a minus sign.
    west = -offset
    sign = "-" if west < 0 else ""
    west = abs(west)
    return "CVT%s%02d:%02d:%02d" % (sign, west // 3600, west // 60 % 60, west % 60), offset


def clock_text(seconds):
    """Seconds of the day, or since the epoch, as "HH:MM:SS"."""
    seconds = int(seconds) % 86400
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def numbers(text):
    return [int(x) for x in text.split()]


def unescape(text):
    out, i = [], 0
    while i < len(text):
        if text[i] == "\\" and i + 1 < len(text):
            out.append({"n": "\n", "r": "\r", "\\": "\\"}.get(text[i + 1], text[i + 1]))
            i += 2
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


class Session:
    """One build (`bits` 64 or 32) in its own prefix under WORK; `name`
    heads the messages it prints."""

    def __init__(self, bits, name, tag=""):
        """`tag` names the prefix, the screenshots and the report apart from
        other sessions of the same build under WORK, so they can run at once."""
        self.bits = bits
        self.name = name
        self.build = os.path.join(SOURCE, "build-win%d" % bits)
        self.loader = WINE_LOADERS[bits]
        self.prefix = os.path.join(WORK, "wineprefix-win%d%s" % (bits, tag))
        self.shots = os.path.join(WORK, "screenshots-win%d%s" % (bits, tag))
        self.processes = []
        self.desktop = None
        self.env = None
        self.exe = None
        self.report_path = os.path.join(WORK, "report-win%d%s.txt" % (bits, tag))
        self.offset = None  # the clock's zone east of UTC in seconds, when started at a set time

    # Which machines can run it at all.
    def runnable(self):
        if not os.path.exists(self.loader):
            if self.bits == 32:
                print("%s: skipped: the 32-bit Wine loader %s is not installed (Debian's wine32, "
                      "after dpkg --add-architecture i386)" % (self.name, self.loader))
                return False
            sys.exit("%s: %s is missing: install wine64" % (self.name, self.loader))
        try:
            subprocess.run([self.loader, "--version"], capture_output=True, timeout=60)
        except OSError as e:
            print("%s: skipped: this machine cannot run %d-bit programs (%s: %s)" % (self.name, self.bits, self.loader,
                                                                                     e.strerror))
            return False
        return True

    def require(self, name):
        path = os.path.join(self.build, name)
        if not os.path.isfile(path):
            raise AssertionError("%s is missing: build it first with: cmake --preset win%d && cmake --build --preset "
                                 "win%d" % (path, self.bits, self.bits))
        return path

    def start(self, display_needed=True):
        os.makedirs(WORK, exist_ok=True)
        os.makedirs(self.shots, exist_ok=True)
        self.env = wine_env(os.environ, self.prefix, self.bits)
        for key in ("FAKETIME", "LD_PRELOAD", "CORVANEL_TEST_REPORT"):
            self.env.pop(key, None)
        if display_needed:
            self.desktop = Desktop(1024, 768)
            self.env["DISPLAY"] = self.desktop.display
        else:
            self.env.pop("DISPLAY", None)
        prepare_prefix(self.loader, self.env, self.name)

    def wineserver(self, flag):
        run_wineserver(self.loader, self.env, flag)

    def stop(self):
        try:
            self.wineserver("-k")
        except Exception:
            pass
        for p in reversed(self.processes):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        if self.desktop is not None:
            self.desktop.close()

    def run(self, *args, timeout=60, check=False):
        result = subprocess.run([self.loader] + list(args), env=self.env, capture_output=True, timeout=timeout)
        out = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")
        if check and result.returncode != 0:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(args), result.returncode, out))
        return result.returncode, out

    def inspect(self, *args, timeout=60):
        code, out = self.run(self.require("corvanel-inspect.exe"), *args, timeout=timeout)
        return code, parse_report(out)

    def reg(self, *args):
        return self.run("reg", *args)[0]

    def start_clock(self, faketime=None, at=None):
        """Corvanel.exe with a report file. `at` ("HH:MM:SS") is the local
        time it starts at, on the real clock: a time zone of its own puts
        it there, and Wine takes the zone from the process's own TZ.
        `faketime` is libfaketime's FAKETIME value (frozen "2026-01-01
        10:08:37" or moving "@..."), whose 32-bit library hangs the 32-bit
        Wine loader."""
        self.exe = self.require("Corvanel.exe")
        if os.path.exists(self.report_path):
            os.remove(self.report_path)
        env = dict(self.env)
        env["CORVANEL_TEST_REPORT"] = windows_path(self.report_path)
        args = [self.loader, self.exe]
        self.offset = None
        if at:
            env["TZ"], self.offset = zone_for(at, time.time())
        if faketime:
            # Only the wall clock is faked: Wine's timers run on the monotonic one.
            env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
            # And not the files' times: Wine would take its prefix for out of
            # date and set it up again, and the 32-bit half of that hangs.
            env["NO_FAKE_STAT"] = "1"
            args = ["faketime", "-f", faketime] + args
        process = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(process)
        self.clock = process
        report = self.wait_report()
        self.xid = self.xwindow()
        return report

    def wait_report(self, timeout=60, blocks_before=0):
        """The window's facts from its test report, once a block more than
        `blocks_before` has been written."""
        end = time.time() + timeout
        while time.time() < end:
            facts = read_facts(self.report_path)
            if len(facts) > blocks_before:
                return facts[-1]
            if self.clock.poll() is not None:
                raise RuntimeError("Corvanel.exe ended with %d before showing its window" % self.clock.returncode)
            time.sleep(0.1)
        raise RuntimeError("Corvanel.exe wrote no report in %d s" % timeout)

    def local_now(self):
        """The clock's local time now, in seconds since the epoch as its
        zone counts them."""
        if self.offset is None:
            now = time.time()
            return now + time.localtime(now).tm_gmtoff
        return time.time() + self.offset

    def wait_tick(self, timeout=60):
        """The clock's readings once the last of them is of the second the
        local time is in: the program has ticked this second, so what it
        shows is that second's frame, or the one before while the paint is
        on its way. Fails when its clock keeps to another time."""
        report = Report(self.report_path)
        end = time.monotonic() + timeout
        while True:
            readings = report.readings()
            now = int(self.local_now()) % 86400
            if readings and seconds_of(readings[-1]) == now:
                return readings
            if time.monotonic() > end:
                raise AssertionError("the clock read %s last while the local time is %s" % (
                    readings[-1] if readings else "nothing", clock_text(now)))
            if self.clock.poll() is not None:
                raise AssertionError("Corvanel.exe ended with %d" % self.clock.returncode)
            time.sleep(0.02)

    def next_tick(self, timeout=10):
        """Returns once the clock has read the time again: what the window
        was handed before, its input and the messages posted to it, it has
        handled by then, since a tick comes after them."""
        report = Report(self.report_path)
        readings = len(report.readings())
        end = time.monotonic() + timeout
        while len(report.readings()) <= readings:
            if time.monotonic() > end:
                raise AssertionError("the clock read no time in %d s" % timeout)
            if self.clock.poll() is not None:
                raise AssertionError("Corvanel.exe ended with %d" % self.clock.returncode)
            time.sleep(0.05)

    def box_once_ticked(self, title):
        """Whether a box titled `title` is there, shown or not yet, once the
        clock has ticked again. A box a handler before made is there by then:
        it is made before the loop that runs the tick after it."""
        self.next_tick()
        return self.inspect("gone", title, "#32770", "0")[0] != 0

    def refresh_report(self):
        blocks = len(read_facts(self.report_path))
        self.inspect("post", "Corvanel", str(REPORT_FACTS))
        return self.wait_report(20, blocks)

    def xwindow(self):
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvanel$"], env=self.env,
                                   capture_output=True, text=True).stdout.split()
            if found:
                return found[0]
            time.sleep(0.1)
        raise RuntimeError("no X window named Corvanel")

    def xdo(self, *args):
        subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, timeout=30)

    def keys(self, *keys):
        self.xdo("windowactivate", "--sync", self.xid)
        time.sleep(0.3)
        for k in keys:
            self.xdo("key", "--clearmodifiers", k)
            time.sleep(0.4)

    def screenshot(self, name):
        """The whole screen, kept as a file for a look; returns its pixels."""
        screen = self.desktop.pixels("root")
        self.desktop.screenshot("root", os.path.join(self.shots, name + ".png"))
        return screen

    def client_pixels(self, report, name):
        """The client area's pixels, from a screenshot kept as `name`."""
        return crop_picture(self.screenshot(name), tuple(numbers(report["client"])))

    def close_clock(self):
        """Closes through the window manager, as a user does, and waits for the process."""
        self.keys("alt+F4")
        try:
            code = self.clock.wait(timeout=20)
        except subprocess.TimeoutExpired:
            return None
        return code


def set_log_pixels(s, dpi):
    """Wine's screen density: LogPixels in both places Wine reads it, taken
    up by a wineserver started afresh."""
    s.wineserver("-k")
    for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
        s.reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    s.wineserver("-w")


# --- the case and the runner ---------------------------------------------------------

def label_mask(report):
    """The label's rectangle as left, top, right, bottom."""
    return tuple(numbers(report["label_rect"]))


def label_rect(report):
    l, t, r, b = label_mask(report)
    return l, t, r - l, b - t


def shown_seconds(readings, end):
    """The seconds of the day a screenshot may show that was taken once the
    clock's last reading was of the current second and ended at `end`
    (seconds of the day): that reading's, the one's before it (the last
    reading's paint may still be on its way), and every second after it up
    to the end."""
    last = seconds_of(readings[-1])
    out = [last] + [seconds_of(r) for r in readings[-2:-1] if seconds_of(r) != last]
    return out + [(last + i) % 86400 for i in range(1, (end - last) % 86400 + 1)]


def wait_until(probe, timeout, done=bool):
    """`probe()` once `done` holds for its value, polled for up to `timeout`
    seconds; its last value otherwise."""
    end = time.monotonic() + timeout
    while True:
        value = probe()
        if done(value) or time.monotonic() > end:
            return value
        time.sleep(0.1)


class WineRun:
    """What the cases of one runner share: `name` heads its messages, the
    `bits` build runs on the prefix named `tag` (see Session); the one
    session, started for the first case and stopped by run_cases; and
    corvanel-frame's pictures by time and size, made once."""

    def __init__(self, name, bits, tag=""):
        self.name = name
        self.bits = bits
        self.tag = tag
        self.session = None
        self.frames = {}
        self.begun = {}  # each case begun, to what its beginning raised or None

    def begin(self, case):
        """The session for a test of `case`, a WineCase class: started for
        the first case, and `case` set up on it once, before its first
        test. The other tests of a case that could not be set up skip."""
        if case not in self.begun:
            try:
                if self.session is None:
                    self.session = Session(self.bits, self.name, self.tag)
                    self.session.require("Corvanel.exe")
                    self.session.start(case.display_needed)
                # Each case starts with no program of another case's on the prefix.
                self.session.wineserver("-k")
                case.set_up_case(self.session)
                self.begun[case] = None
            except BaseException as e:
                self.begun[case] = e
                raise
        if self.begun[case] is not None:
            raise unittest.SkipTest("%s could not be set up: %s" % (case.__name__, self.begun[case]))
        return self.session


class WineCase(unittest.TestCase):
    """A case on its runner's session under Wine; each check is a subtest of its own."""

    display_needed = True  # whether the session the case starts needs an X display

    def __init__(self, method, wine_run):
        super().__init__(method)
        self.wine_run = wine_run
        self.s = None

    @classmethod
    def set_up_case(cls, s):
        """What a case does on session `s` once, before its first test, as
        setUpClass would if it could be handed the session."""

    def setUp(self):
        self.s = self.wine_run.begin(type(self))

    def check(self, ok, what, detail=""):
        print(("ok   " if ok else "FAIL ") + what + ("" if ok or not detail else ": " + detail), flush=True)
        with self.subTest(what):
            if not ok:
                self.fail(detail or what)
        return ok

    def linux_dump(self, path, what):
        """The output of the Linux twin of a Windows helper; None, a failed
        check, where it is not built."""
        if not path or not os.path.isfile(path):
            self.check(False, "the Linux %s dump is built" % what, path)
            return None
        return subprocess.run([path], check=True, capture_output=True, text=True).stdout

    def frame(self, second, size):
        """corvanel-frame's picture of `second` (of the day) at `size` (w, h)."""
        key = (second, size)
        frames = self.wine_run.frames
        if key not in frames:
            out = os.path.join(self.s.shots, "frame-%s-%dx%d.bmp" % ((clock_text(second).replace(":", ""),) + size))
            frames[key] = read_picture(frame_picture(FRAME_TOOL, clock_text(second), size, out))
        return frames[key]

    def shown_frame(self, report, name):
        """A screenshot of the client area taken just after a tick, kept as
        `name`: (the second of the frame it equals, or None; the picture; the
        frame of the last tick; the masks, the label's rectangle where it
        is shown)."""
        s = self.s
        readings = s.wait_tick()
        screen = s.desktop.pixels("root")
        seconds = shown_seconds(readings, int(s.local_now()) % 86400)
        write_picture(os.path.join(s.shots, name + ".png"), screen)
        actual = crop_picture(screen, tuple(numbers(report["client"])))
        _, _, w, h = numbers(report["client"])
        masks = [label_rect(report)] if report.get("label_visible") == "1" else []
        match = next((t for t in seconds if same_picture(actual, self.frame(t, (w, h)), masks)), None)
        return match, actual, self.frame(seconds[0], (w, h)), masks

    def check_frame(self, report, name):
        """The client area on screen against corvanel-frame for the second it shows."""
        match, actual, expected, masks = self.shown_frame(report, name)
        _, _, w, h = numbers(report["client"])
        self.check_same(actual, expected if match is None else self.frame(match, (w, h)), masks, name,
                        "%s: the client area equals corvanel-frame's frame of the second on show at %dx%d%s" % (
                            name, w, h, " outside the label" if masks else ""))
        if match is not None:
            print("     %s shows %s" % (name, clock_text(match)))
        return actual

    def check_same(self, actual, expected, masks, name, what):
        """Pixel-exact outside `masks`; on a mismatch the actual picture and
        a difference are written beside the test and named."""
        count, first = differences(actual, expected, masks)
        detail = ""
        if count:
            actual_path, diff_path = keep_mismatch(self.s.shots, name, actual, expected, masks)
            detail = "%d pixels differ%s; see %s and %s" % (
                count, ", first at %d,%d" % first if first else " (size %dx%d, expected %dx%d)" % (
                    actual[:2] + expected[:2]), actual_path, diff_path)
        return self.check(count == 0, what, detail)

    def read_accessible(self):
        """The client's accessible object as the probe reads it: (self,
        children), each element a dict of role, name, description, value, action, state."""
        code, found = self.s.inspect("accessible", "Corvanel", "8000")
        if code != 0 or found.get("reached") != "1":
            return None, []
        keys = ("role", "name", "description", "value", "action", "state")

        def element(line):
            fields = dict(zip(keys, line.split("|", 5)))
            fields["role"] = int(fields["role"])
            for key in ("name", "description", "value", "action"):
                fields[key] = unescape(fields[key])
            return fields
        children = found.get("child", [])
        children = [children] if isinstance(children, str) else children
        self.check(int(found.get("children", "-1")) == len(children), "the child count names every child", str(found))
        return element(found["self"]), [element(c) for c in children]

    def wait_window(self, done, timeout=30):
        """The window's rectangles from outside, once `done` holds for them."""
        return wait_until(lambda: self.s.inspect("window", "Corvanel", "5000")[1], timeout, done)


def written_order(case):
    """The case's test methods in the order its class writes them."""
    return [name for name, value in vars(case).items() if name.startswith("test") and callable(value)]


def suite_of(cases, wanted, wine_run):
    """The cases' tests on `wine_run`, each case's in its written order;
    `wanted` names methods (or Case.method) to keep, all when empty."""
    tests = [(case, method) for case in cases for method in written_order(case)]
    if wanted:
        unknown = [w for w in wanted if not any(w in (method, case.__name__ + "." + method) for case, method in tests)]
        if unknown:
            sys.exit("%s: no test %s in this mode" % (wine_run.name, ", ".join(unknown)))
        tests = [(case, method) for case, method in tests if method in wanted or case.__name__ + "." + method in wanted]
    return unittest.TestSuite(case(method, wine_run) for case, method in tests)


def run_cases(name, what, bits, tag, cases, wanted):
    """Runs `cases` (the tests named in `wanted`, or all) on one session of the
    `bits` build on the prefix named `tag`: 0 passed, 1 failed, SKIP where this
    machine cannot run the build."""
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "convert"):
        if not shutil.which(tool):
            sys.exit("%s: %s is missing: run tools/deps.sh" % (name, tool))
    if not Session(bits, name).runnable():
        return SKIP
    wine_run = WineRun(name, bits, tag)
    suite = suite_of(cases, wanted, wine_run)
    try:
        result = unittest.TextTestRunner(verbosity=2).run(suite)
    finally:
        if wine_run.session is not None:
            wine_run.session.stop()
    print("%s: %s: %s" % (name, what, "passed" if result.wasSuccessful() else
                          "%d failed, %d errors" % (len(result.failures), len(result.errors))))
    return 0 if result.wasSuccessful() else 1
