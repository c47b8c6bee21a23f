"""What the window tests share: a private X server with openbox, the clock
started in an empty home under a known time, screenshots and their
comparison with the frame tool's pictures.

Every test starts its own Xvfb on a free display (Xvfb picks it and tells
us through -displayfd) and its own openbox, and removes both and its
temporary tree at the end, so the tests run in any order and side by side.
"""

import argparse
import ctypes
import datetime
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zoneinfo

ARGS = None  # filled by main(): --clock, --frame, --work, --source
FONT_CONFIG = None  # filled by main(): the tests' own font configuration

# The fonts the test packages install (fonts-liberation, fonts-urw-base35),
# and nothing else of the machine's: a fresh root and a full machine give
# the same menu bars and labels.
TEST_FONT_DIRS = ("/usr/share/fonts/truetype/liberation", "/usr/share/fonts/opentype/urw-base35")

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
WATCH_SIDE = 320


def main():
    """Parses the paths CTest passes and runs the file's unittest cases."""
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--clock", required=True)
    parser.add_argument("--frame", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--source", required=True)
    global FONT_CONFIG
    ARGS, rest = parser.parse_known_args()
    for name in ("clock", "frame", "work", "source"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    os.makedirs(ARGS.work, exist_ok=True)
    FONT_CONFIG = font_config("Liberation Sans")
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


def font_config(sans_serif):
    """Writes a font configuration that sees only TEST_FONT_DIRS and makes
    `sans_serif` the family of the menu and the boxes; returns its path."""
    for directory in TEST_FONT_DIRS:
        if not os.path.isdir(directory):
            raise AssertionError(f"{directory}: missing; tools/deps.sh installs it")
    path = os.path.join(ARGS.work, "fonts-" + sans_serif.replace(" ", "-").lower() + ".conf")
    dirs = "".join(f"  <dir>{d}</dir>\n" for d in TEST_FONT_DIRS)
    with open(path, "w") as f:
        f.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
{dirs}  <cachedir>{os.path.join(ARGS.work, "fontconfig-cache")}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>{sans_serif}</string></edit>
  </match>
</fontconfig>
""")
    return path


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """For a child's preexec_fn: it gets SIGTERM when the test's process ends
    however it ends, so no X server or window manager outlives a test."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def wait_for(what, probe, timeout=10.0, interval=0.05):
    """Polls `probe` until it returns something true; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(interval)


class Desktop:
    """An Xvfb screen with openbox on it."""

    def __init__(self, width=1280, height=1024, window_manager=True):
        self.tmp = tempfile.mkdtemp(prefix="corvanel-gui-")
        self.width, self.height = width, height
        self.procs = []
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                self.close()
                raise AssertionError("Xvfb did not start")
            chunk = os.read(read_end, 16)
            if not chunk:
                self.close()
                raise AssertionError("Xvfb exited before giving its display")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.openbox = None
        try:
            if window_manager:
                self.start_window_manager()
        except BaseException:
            self.close()
            raise

    def start_window_manager(self):
        # openbox gets a home of its own, so nothing it writes lands in the
        # clock's tree.
        wm_home = os.path.join(self.tmp, "wm-home")
        os.makedirs(wm_home)
        self.wm_log = os.path.join(self.tmp, "openbox.log")
        with open(self.wm_log, "w") as log:
            self.openbox = subprocess.Popen(["openbox"], env=self.base_env(HOME=wm_home), stdout=log,
                                            stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        wait_for("openbox", lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                            check=False))
        # openbox names itself well before it manages windows, and a window
        # mapped in between stays unframed for good. Probe windows, one after
        # another, until one gets its frame.
        deadline = time.monotonic() + 30
        while not self.probe_framed(wm_home):
            if time.monotonic() > deadline:
                raise AssertionError("openbox frames no window")

    def probe_framed(self, wm_home):
        probe = subprocess.Popen(["xlogo", "-geometry", "10x10+0+0"], env=self.base_env(HOME=wm_home),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        try:
            def framed():
                ids = self.run("xdotool", "search", "--onlyvisible", "--classname", "xlogo", check=False).split()
                return ids and "=" in self.run("xprop", "-id", ids[0], "_NET_FRAME_EXTENTS", check=False)
            wait_for("a framed probe", framed, timeout=1.5)
            return True
        except AssertionError:
            return False
        finally:
            probe.terminate()
            probe.wait(5)

    def other_window(self):
        """Another program's window on this desktop, to take the focus."""
        other = subprocess.Popen(["xlogo", "-geometry", "100x100+0+0"], env=self.base_env(HOME=self.tmp),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.procs.append(other)
        return int(wait_for("another window", lambda: self.run(
            "xdotool", "search", "--onlyvisible", "--classname", "xlogo", check=False).split())[0])

    def base_env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "LANG": "C.UTF-8"}
        if FONT_CONFIG:
            env["FONTCONFIG_FILE"] = FONT_CONFIG
        env.update(extra)
        return env

    def run(self, *argv, check=True):
        result = subprocess.run(argv, env=self.base_env(HOME=self.tmp), capture_output=True, text=True,
                                timeout=30)
        if check and result.returncode != 0:
            raise AssertionError(f"{' '.join(argv)}: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *argv):
        return self.run("xdotool", *argv)

    def close(self):
        for proc in reversed(self.procs + [getattr(self, "openbox", None), self.xvfb]):
            if proc is not None and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- windows -------------------------------------------------------

    def windows(self, pid=None, name=None):
        argv = ["search", "--all", "--onlyvisible"]
        if pid is not None:
            argv += ["--pid", str(pid)]
        if name is not None:
            argv += ["--name", name]
        out = self.run("xdotool", *argv, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, wid):
        """The client window's place on the screen and its size."""
        info = self.run("xwininfo", "-id", str(wid))
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
        return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")

    def frame_extents(self, wid):
        """left, right, top, bottom of the window manager's frame."""
        out = self.run("xprop", "-id", str(wid), "_NET_FRAME_EXTENTS")
        match = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", out)
        if not match:
            raise AssertionError(f"no frame extents: {out.strip()}")
        return tuple(int(v) for v in match.groups())

    def prop(self, wid, name):
        return self.run("xprop", "-id", str(wid), name).strip()

    def screenshot(self, wid, path):
        self.run("import", "-window", str(wid), path)
        return path

    def click(self, wid, x, y):
        """A left click at (x, y) of the window's client area."""
        self.xdotool("mousemove", "--window", str(wid), str(x), str(y))
        time.sleep(0.1)
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def activate(self, wid):
        self.xdotool("windowactivate", "--sync", str(wid))


def clean_tree(root):
    """An empty home with every XDG directory inside it, for the clock."""
    dirs = {"HOME": "home", "XDG_CONFIG_HOME": "config", "XDG_DATA_HOME": "data", "XDG_CACHE_HOME": "cache",
            "XDG_STATE_HOME": "state", "XDG_RUNTIME_DIR": "runtime"}
    env = {}
    for var, sub in dirs.items():
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700, exist_ok=True)
        env[var] = path
    return env


def local_epoch(text, tz):
    """Seconds since the epoch of a local time 'YYYY-MM-DD HH:MM:SS' in zone
    `tz`; in an ambiguous hour, its first (summer) occurrence."""
    naive = datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S")
    return naive.replace(tzinfo=zoneinfo.ZoneInfo(tz), fold=0).timestamp()


def local_time(epoch, tz):
    return datetime.datetime.fromtimestamp(epoch, zoneinfo.ZoneInfo(tz))


class Clock:
    """The program running on a desktop, its clock started at `start_epoch`
    (seconds since the epoch; None for the real time) and going on from there."""

    def __init__(self, desktop, start_epoch=None, tz="UTC", env=None, report=True, speed=None):
        self.desktop = desktop
        self.tz = tz
        self.root = tempfile.mkdtemp(prefix="clock-", dir=desktop.tmp)
        self.tree = os.path.join(self.root, "tree")
        full_env = desktop.base_env(TZ=tz, QT_QPA_PLATFORM="xcb", **clean_tree(self.tree))
        self.report_path = os.path.join(self.root, "report.txt")
        if report:
            full_env["CORVANEL_TEST_REPORT"] = self.report_path
        if env:
            full_env.update(env)
        self.start_epoch = start_epoch
        self.speed = speed or 1
        if start_epoch is not None:
            full_env["LD_PRELOAD"] = LIBFAKETIME
            if speed:
                # A start time and a pace: every clock of the process, the
                # timers' too, runs `speed` times as fast from the start.
                full_env["FAKETIME"] = "@" + local_time(start_epoch, tz).strftime("%Y-%m-%d %H:%M:%S") + f" x{speed}"
            else:
                # An offset from the real time of day; the timers' monotonic
                # clock is left alone, as an offset could make it negative.
                full_env["FAKETIME"] = f"{start_epoch - time.time():+.3f}"
                full_env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1"
        self.real_start = time.time()
        self.log_path = os.path.join(self.root, "clock.log")
        with open(self.log_path, "w") as log:
            self.proc = subprocess.Popen([ARGS.clock], env=full_env, cwd=self.root, stdout=log,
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

    def fake_now(self):
        """Roughly what the clock reads now."""
        return (self.start_epoch or self.real_start) + (time.time() - self.real_start) * self.speed

    def report_lines(self):
        try:
            with open(self.report_path) as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def readings(self):
        return [line.split()[1] for line in self.report_lines() if line.startswith("now ")]

    def activations(self):
        """The clock reading taken at each activation of the window."""
        lines = self.report_lines()
        return [lines[i + 1].split()[1] for i, line in enumerate(lines[:-1])
                if line == "activate" and lines[i + 1].startswith("now ")]

    def label(self):
        """The last label state the program reported, as a dict of ints."""
        lines = [l for l in self.report_lines() if l.startswith("label ")]
        if not lines:
            raise AssertionError("no label report")
        # The font's family comes last and may hold spaces.
        head, _, family = lines[-1].partition(" family=")
        fields = dict(kv.split("=", 1) for kv in head.split()[1:])
        fields["family"] = family
        return {k: (int(v) if re.fullmatch(r"-?\d+", v) else v) for k, v in fields.items()}

    def geometry(self):
        return self.desktop.geometry(self.wid)

    def menu_height(self):
        """The menu bar's height: what the window has above the watch area."""
        return self.initial[3] - WATCH_SIDE

    def resize_watch(self, width, height):
        """Asks the window manager for a watch area of width x height."""
        self.desktop.xdotool("windowsize", str(self.wid), str(width), str(height + self.menu_height()))
        wait_for(f"watch area {width}x{height}",
                 lambda: self.geometry()[2:] == (width, height + self.menu_height()), timeout=5)
        time.sleep(0.3)

    def close(self, timeout=10):
        """Closes the window as a user does (the window manager's Alt+F4);
        returns the exit status."""
        self.desktop.activate(self.wid)
        self.desktop.key("alt+F4")
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the clock did not end after its window was closed")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)


# --- pictures ---------------------------------------------------------------


def rgb_of(path, crop=None):
    """The pixels of a picture file as (width, height, bytes RGB)."""
    argv = ["convert", path]
    if crop:
        x, y, w, h = crop
        argv += ["-crop", f"{w}x{h}+{x}+{y}", "+repage"]
    size = subprocess.run(argv + ["-format", "%w %h", "info:"], capture_output=True, text=True,
                          check=True).stdout.split()
    data = subprocess.run(argv + ["-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), data


def frame_picture(time_text, width, height, out, face=None):
    argv = [ARGS.frame, "--time", time_text, "--size", f"{width}x{height}", "--out", out]
    if face:
        argv += ["--face", face]
    subprocess.run(argv, check=True)
    return out


def differences(actual, expected, mask=None):
    """Pixels that differ between two (w, h, rgb) pictures, outside the
    rectangle `mask` (x, y, w, h). Different sizes count as all."""
    aw, ah, a = actual
    ew, eh, e = expected
    if (aw, ah) != (ew, eh):
        return aw * ah or 1
    count = 0
    mx, my, mw, mh = mask or (0, 0, 0, 0)
    row = aw * 3
    for y in range(ah):
        ra = a[y * row:(y + 1) * row]
        re_ = e[y * row:(y + 1) * row]
        if ra == re_:
            continue
        for x in range(aw):
            if ra[x * 3:x * 3 + 3] != re_[x * 3:x * 3 + 3] and not (mx <= x < mx + mw and my <= y < my + mh):
                count += 1
    return count


def keep_mismatch(name, actual_png, expected_bmp, crop):
    """Leaves the actual picture and a difference picture in the build tree."""
    actual = os.path.join(ARGS.work, name + "-actual.png")
    diff = os.path.join(ARGS.work, name + "-diff.png")
    x, y, w, h = crop
    subprocess.run(["convert", actual_png, "-crop", f"{w}x{h}+{x}+{y}", "+repage", actual], check=True)
    subprocess.run(["compare", actual, expected_bmp, diff], capture_output=True)
    return actual, diff


def match_watch(test, clock, name, shot, crop, mask, candidates, face=None):
    """Asserts that the watch area (`crop` of the window shot) equals the
    frame tool's picture for one of `candidates` (HH:MM:SS) outside `mask`;
    returns the time that matched."""
    actual = rgb_of(shot, crop)
    best = None
    for t in candidates:
        expected_path = os.path.join(clock.root, f"frame-{t.replace(':', '')}-{crop[2]}x{crop[3]}.bmp")
        frame_picture(t, crop[2], crop[3], expected_path, face)
        count = differences(actual, rgb_of(expected_path), mask)
        if count == 0:
            return t
        if best is None or count < best[0]:
            best = (count, t, expected_path)
    actual_path, diff_path = keep_mismatch(name, shot, best[2], crop)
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


def label_pixels(shot, crop, label, scale=1):
    """Where the label's white text lies in the watch area: the bounding box
    (x0, y0, x1, y1) of its pure white pixels and their number."""
    w, h, data = rgb_of(shot, crop)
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
