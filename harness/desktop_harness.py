"""The Linux desktop the window tests and the benchmarks run the clock on
(tests/ and bench/ both import it; it imports neither): a private Xvfb with
openbox, a window's pixels, and the CPU time, memory, descriptors and X
resources the soaks and the benchmarks sample of a process. Pictures and
their comparison are pictures.py's, the clock's test report
clock_report.py's, Wine's sessions wine_session.py's and its prefixes
wine_prefixes.py's.

Every Desktop starts its own Xvfb on a free display (Xvfb picks it and
tells us through -displayfd) and its own openbox, and removes both and its
temporary tree at the end, so users run in any order and side by side.
"""

import collections
import ctypes
import glob
import math
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import X, display as xdisplay

from pictures import write_picture

LIBFAKETIME = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"
# A compositing manager to run beside openbox, as "xcompmgr -n" (Debian's
# xcompmgr): the window tests then check what a composited desktop shows.
COMPOSITOR = os.environ.get("CORVANEL_TEST_COMPOSITOR", "").split()
# The watch area's side at the start, below the menu bar.
WATCH_SIDE = 320

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    """For a child's preexec_fn: it gets SIGTERM when this process ends
    however it ends, so no X server or window manager outlives its user."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def end(proc, timeout=5):
    """Asks `proc` to end, and kills it if it has not after `timeout`."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


# How long the clock may take to end once asked, on a machine with four busy
# loops a core: it ends within a second when quiet.
EXIT_BOUND = 5.0


def threads_waiting(pid):
    """Where each thread of `pid` waits in the kernel, as "name wchan; ...",
    for a failure to say why a process has not ended."""
    threads = []
    for task in sorted(glob.glob(f"/proc/{pid}/task/*")):
        try:
            threads.append(" ".join(_read(os.path.join(task, name)).strip() for name in ("comm", "wchan")))
        except OSError:
            pass
    return "; ".join(threads)


def exit_status(proc, timeout=EXIT_BOUND):
    """The program's exit status once it has ended; if it has not within
    `timeout`, an AssertionError that says where each of its threads waits."""
    try:
        return proc.wait(timeout)
    except subprocess.TimeoutExpired:
        raise AssertionError(f"still running after {timeout} s; its threads wait in: {threads_waiting(proc.pid)}")


def _read(path):
    with open(path) as f:
        return f.read()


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


def lead_for(took, least):
    """Seconds to start a program ahead of a moment it must be up by, where
    its start just now `took` this long on the machine as loaded as it is:
    twice that and two more, `least` at the least."""
    return max(least, math.ceil(2 * took) + 2)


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


# The font configuration every program on a Desktop or a Weston gets, once
# use_fonts has chosen one (the tests do; a benchmark measures with the
# machine's own).
_font_config = None

# The fonts the test packages install (fonts-liberation, fonts-urw-base35),
# and nothing else of the machine's: a fresh root and a full machine give
# the same menu bars and labels.
TEST_FONT_DIRS = ("/usr/share/fonts/truetype/liberation", "/usr/share/fonts/opentype/urw-base35")


def font_config(directory, sans_serif):
    """Writes into `directory` a font configuration that sees only
    TEST_FONT_DIRS and makes `sans_serif` the family of the menu and the
    boxes; returns its path."""
    for fonts in TEST_FONT_DIRS:
        if not os.path.isdir(fonts):
            raise AssertionError(f"{fonts}: missing; tools/deps.sh test installs it")
    path = os.path.join(directory, "fonts-" + sans_serif.replace(" ", "-").lower() + ".conf")
    dirs = "".join(f"  <dir>{d}</dir>\n" for d in TEST_FONT_DIRS)
    with open(path, "w") as f:
        f.write(f"""<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
{dirs}  <cachedir>{os.path.join(directory, "fontconfig-cache")}</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>{sans_serif}</string></edit>
  </match>
</fontconfig>
""")
    return path


def use_fonts(path):
    """Gives every program started on a Desktop or a Weston from now on the
    font configuration at `path` (one font_config wrote)."""
    global _font_config
    _font_config = path


def font_env():
    """The environment that gives a program the chosen font configuration."""
    return {"FONTCONFIG_FILE": _font_config} if _font_config else {}


class Desktop:
    """An Xvfb screen, with openbox on it unless `window_manager` is false;
    `wrap` goes before the server's command (a benchmark's profiler)."""

    def __init__(self, width=1280, height=1024, window_manager=True, wrap=()):
        self.tmp = tempfile.mkdtemp(prefix="corvanel-desktop-")
        self.width, self.height = width, height
        self.procs = []
        self.openbox = None
        self._x = None
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            [*wrap, "Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + (120 if wrap else 20)
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                if not ready:
                    raise AssertionError("Xvfb did not start")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise AssertionError("Xvfb exited before giving its display")
                number += chunk
            self.display = ":" + number.decode().strip()
            if window_manager:
                self.start_window_manager()
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)

    def start_window_manager(self):
        # openbox gets a home of its own, so nothing it writes lands in the
        # clock's tree.
        wm_home = os.path.join(self.tmp, "wm-home")
        os.makedirs(wm_home)
        self.wm_log = os.path.join(self.tmp, "openbox.log")
        with open(self.wm_log, "w") as log:
            self.openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.base_env(HOME=wm_home),
                                            stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
        wait_for("openbox", lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                            check=False))
        # openbox names itself well before it manages windows, and a window
        # mapped in between stays unframed for good. Probe windows, one after
        # another, until one gets its frame.
        deadline = time.monotonic() + 30
        while not self._probe_framed(wm_home):
            if time.monotonic() > deadline:
                raise AssertionError("openbox frames no window")
        if COMPOSITOR:
            self.procs.append(subprocess.Popen(COMPOSITOR, env=self.base_env(HOME=wm_home), stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, preexec_fn=die_with_parent))
            wait_for("the compositing manager", self._cm_owned, timeout=10)

    def _cm_owned(self):
        """Whether a compositing manager owns the screen's selection."""
        d = self.x
        owner = d.get_selection_owner(d.intern_atom("_NET_WM_CM_S0"))
        return owner != X.NONE and owner != 0

    def _probe_framed(self, wm_home):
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
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": self.display, "LANG": "C.UTF-8", **font_env()}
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
        if self._x is not None:
            self._x.close()
            self._x = None
        for proc in reversed(self.procs + [self.openbox, getattr(self, "xvfb", None)]):
            end(proc)
        shutil.rmtree(self.tmp, ignore_errors=True)

    # --- windows -------------------------------------------------------

    def windows(self, pid=None, name=None, shown=True):
        """The windows of `pid` named `name` (a pattern), those shown only
        unless `shown` is false."""
        argv = ["search", "--all"] + (["--onlyvisible"] if shown else [])
        if pid is not None:
            argv += ["--pid", str(pid)]
        if name is not None:
            argv += ["--name", name]
        out = self.run("xdotool", *argv, check=False)
        return [int(w) for w in out.split()]

    def geometry(self, wid):
        """The window's place on the screen and its size."""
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

    def click(self, wid, x, y):
        """A left click at (x, y) of the window's client area."""
        self.xdotool("mousemove", "--window", str(wid), str(x), str(y))
        time.sleep(0.1)
        self.xdotool("click", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "60", *keys)

    def activate(self, wid):
        self.xdotool("windowactivate", "--sync", str(wid))

    # --- pixels --------------------------------------------------------

    @property
    def x(self):
        """This desktop's own connection to its server, opened on first use."""
        if self._x is None:
            self._x = xdisplay.Display(self.display)
        return self._x

    def pixels(self, wid="root", crop=None):
        """What the window (an id, or "root" for the whole screen) shows, or
        the rectangle `crop` of it."""
        window = self.x.screen().root if wid == "root" else self.x.create_resource_object("window", int(wid))
        return window_pixels(window, crop)

    def screenshot(self, wid, path):
        """The window's pixels as a picture file."""
        write_picture(path, self.pixels(wid))
        return path


def window_pixels(window, crop=None):
    """The pixels of a python-xlib window, or of the rectangle `crop` of it."""
    if crop is None:
        g = window.get_geometry()
        crop = (0, 0, g.width, g.height)
    x, y, w, h = crop
    image = window.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
    return w, h, rgb_from_bgrx(image.data, w, h)


def rgb_from_bgrx(data, width, height):
    """RGB bytes from the server's 32-bit pixels (blue, green, red, pad)."""
    if len(data) != width * height * 4:
        raise AssertionError(f"{len(data)} bytes for {width}x{height}: not 32 bits a pixel")
    rgb = bytearray(width * height * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
    return bytes(rgb)


# --- a process's resources --------------------------------------------------
# What the soaks and the benchmarks sample of a process, from /proc and the
# X server.


def run_ns(pid):
    """Nanoseconds on a CPU, summed over the process's live threads (the
    scheduler's count, task/*/schedstat); a thread that ends between the
    listing and the read counts no more."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


Memory = collections.namedtuple("Memory", "rss pss private anon")


def smaps(pid):
    """RSS, PSS, the private part and the anonymous part, in bytes, from
    smaps_rollup. PSS and the private bytes count a library's page as shared
    while another process maps it too, so they move when other programs
    start or end on the machine; RSS and the anonymous memory (heap,
    stacks) are the clock's alone."""
    fields = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            m = re.match(r"(\w+):\s+(\d+) kB", line)
            if m:
                fields[m.group(1)] = int(m.group(2)) * 1024
    return Memory(fields["Rss"], fields["Pss"], fields["Private_Clean"] + fields["Private_Dirty"], fields["Anonymous"])


XRES_KEYS = ("windows", "GCs", "fonts", "pixmaps", "pictures", "glyphsets", "colormaps", "passive grabs", "cursors",
             "unknowns", "pixmap bytes")


def xres(display):
    """The X resources of the clock's connections, summed: xrestop names
    each client by its window's title or class. Xvfb cannot tell a client's
    PID here, so the name finds it."""
    out = subprocess.run(["xrestop", "-d", display, "-b", "-m", "1"], capture_output=True, text=True).stdout
    total = dict.fromkeys(XRES_KEYS, 0)
    found = False
    for block in re.split(r"(?m)^(?=\d+ - )", out):
        head = block.split("\n", 1)[0]
        if "corvanel" not in head.lower():
            continue
        found = True
        for key in XRES_KEYS:
            m = re.search(rf"^\s*{key}\s*:\s*(\d+)", block, re.M)
            total[key] += int(m.group(1)) if m else 0
    return total if found else None


def open_fds(pid):
    """The clock's open file descriptors, the least of a few counts: a
    zone file being read or a pipe being drained is open for an instant
    and is no leak."""
    counts = []
    for _ in range(5):
        counts.append(len(os.listdir(f"/proc/{pid}/fd")))
        time.sleep(0.02)
    return min(counts)
