"""Corvanel.exe under Wine on a Desktop of its own: the prefix (made by
wine_prefix.py), the program started with a test report (at a set local
time, or under a fake clock if asked), corvanel-inspect to look at and
drive its windows from outside, and the report's facts.

The Wine tests (tests/win32/wine_test.py) and the Wine soak
(bench/win32_soak.py) share it.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

from desktop_harness import Desktop, Report, crop_picture, seconds_of
from wine_prefix import WINE_LOADERS, prepare_prefix, run_wineserver, wine_env

SOURCE = os.environ.get("CORVANEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..")))
WORK = os.environ.get("CORVANEL_TEST_DIR", os.path.join(tempfile.gettempdir(), "corvanel-wine"))

WM_APP = 0x8000
# The message that has Corvanel.exe write its facts: kReportFacts in app/win32/.
REPORT_FACTS = WM_APP + 1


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


# --- the session ----------------------------------------------------------------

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
