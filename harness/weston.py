"""A headless Weston for the Wayland tests and benchmarks (tests/ and bench/
both import it): the CPU renderer, so its screenshots hold pixels; --debug
lets its screenshooter in; a scale of 2 gives a HiDPI output, and
`xwayland` runs X clients through it. `shell` names another of Weston's
shells (kiosk-shell.so makes every window its output's size). A headless
Weston has no seat, so no window is ever activated and nothing can point or
click; with `seat` Weston runs on its X11 backend instead, in a window of a
private X server, and its seat's pointer and keyboard are that server's,
which `pointer` and `click` drive. With `protocol_log` it writes every
request of its clients into its log, for `requests` to read. Without
`panel` the shell shows no panel, whose clock redraws each minute; `wrap`
goes before Weston's command (a benchmark's profiler). Each Weston has
its own runtime directory and socket and removes them at the end, so users
run side by side. Pictures are (width, height, bytes RGB), as in
desktop_harness."""

import glob
import os
import re
import shutil
import subprocess
import tempfile
import time

import desktop_harness
from desktop_harness import die_with_parent, end, wait_for

WAYLAND_PLUGIN = "/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"
XWAYLAND = "/usr/bin/Xwayland"
# The X screen under a Weston with a seat reaches this far beyond Weston's
# window: the pointer waits there, off the output, until a test moves it in.
SEAT_MARGIN = 64
# A request as libwayland logs it on the server's side: "[ms.us] object@id.request(arguments)";
# events (" -> ") and Weston's own lines ("[HH:MM:SS.mmm] text") do not match.
REQUEST = re.compile(r"\[\s*(\d+)\.(\d{3})\] (?:discarded )?(\w+@\d+)\.(\w+)\((.*)\)$")


def missing(xwayland=False):
    """Why Weston cannot run the clock here, or None."""
    for tool in ("weston", "weston-screenshooter"):
        if shutil.which(tool) is None:
            return f"{tool} is not installed (Debian: weston)"
    if not os.path.exists(WAYLAND_PLUGIN):
        return "Qt's Wayland platform plugin is not installed (Debian: qt6-wayland)"
    if xwayland and not os.path.exists(XWAYLAND):
        return "Xwayland is not installed (Debian: xwayland)"
    return None


def read(path):
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


class Weston:
    def __init__(self, scale=1, width=1024, height=768, xwayland=False, shell="desktop-shell.so", seat=False,
                 protocol_log=False, panel=True, wrap=()):
        self.tmp = tempfile.mkdtemp(prefix="corvanel-weston-")
        self.runtime = os.path.join(self.tmp, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.name = "wayland-corvanel"
        self.socket = os.path.join(self.runtime, self.name)
        self.log = os.path.join(self.tmp, "weston.log")
        self.scale = scale
        self.shell, self.protocol_log = shell, protocol_log
        self.size = (width, height)  # the output's, in logical pixels
        self.display = None  # Xwayland's, when asked for
        self.seat = None  # the X server a seat's input comes from
        self.proc = None
        argv = ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug", "--idle-time=0",
                f"--shell={shell}", f"--width={width}", f"--height={height}", f"--scale={scale}",
                f"--socket={self.name}"]
        if xwayland:
            argv.append("--xwayland")
        env = self.env()
        # No fade at the start or when a window closes: what a screenshot
        # shows does not hang on how far an animation has gone.
        config = "[shell]\nstartup-animation=none\nclose-animation=none\n"
        self.panel = panel and not protocol_log
        if not self.panel:
            # Without the panel the requests after the start, and the
            # repaints, are the clients' own.
            config += "panel-position=none\n"
        if protocol_log:
            env["WAYLAND_DEBUG"] = "server"
        argv.append("--config=" + self._config(config))
        try:
            if seat:
                # Weston's window sits at the X screen's origin: no window manager places it.
                side_x, side_y = width * scale + SEAT_MARGIN, height * scale + SEAT_MARGIN
                self.seat = desktop_harness.Desktop(width=side_x, height=side_y, window_manager=False)
                self.seat.xdotool("mousemove", str(side_x - 1), str(side_y - 1))
                argv[1], env["DISPLAY"] = "--backend=x11-backend.so", self.seat.display
            with open(self.log, "w") as log:
                self.proc = subprocess.Popen([*wrap, *argv], env=env, stdout=log, stderr=subprocess.STDOUT,
                                             preexec_fn=die_with_parent)
            wait_for("Weston's socket", lambda: os.path.exists(self.socket) or self.proc.poll() is not None,
                     timeout=120 if wrap else 20)
            if self.proc.poll() is not None:
                raise AssertionError(f"weston ended with status {self.proc.returncode}: {read(self.log)!r}")
            if xwayland:
                # Weston starts Xwayland when the first X client connects
                # to the display it names in its log.
                self.display = wait_for("Xwayland's display", self._x_display, timeout=20)
            # The shell draws its background and panel after the socket, and
            # keeps a black curtain over the output until it has.
            wait_for("the shell's background", self._shell_up, timeout=30)
        except BaseException:
            self.close()
            raise

    def _shell_up(self):
        """Whether the shell shows what it draws and has no curtain over it:
        the desktop shell's background, its panel unless left out, and no
        view on the fade layer, which is over every other."""
        scene = self.scene()
        fade = re.search(r"\(pos 0xffffffff\):\n(.*?)(?=^Layer|\Z)", scene, re.S | re.M)
        if fade is None or "View " in fade.group(1):
            return False
        if self.shell != "desktop-shell.so":
            return True
        return "background for output" in scene and (not self.panel or "panel for output" in scene)

    def _config(self, text):
        path = os.path.join(self.tmp, "weston.ini")
        with open(path, "w") as f:
            f.write(text)
        return path

    def _x_display(self):
        for line in read(self.log).splitlines():
            if "xserver listening on display" in line:
                return line.rsplit(" ", 1)[-1].strip()
        return None

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "XDG_RUNTIME_DIR": self.runtime, "LANG": "C.UTF-8", "HOME": self.tmp,
               **desktop_harness.font_env()}
        env.update(extra)
        return env

    def client_env(self):
        """What a client needs to reach this Weston, on top of its own tree."""
        return {"WAYLAND_DISPLAY": self.socket}

    def pointer(self, x, y):
        """Moves the seat's pointer to (x, y) of the output, in logical pixels."""
        self.seat.xdotool("mousemove", str(round(x * self.scale)), str(round(y * self.scale)))

    # Weston reads the seat's motions and buttons from one X connection, in
    # the order they were made: a press lands where the pointer was moved.
    def click(self, x, y):
        self.pointer(x, y)
        self.seat.xdotool("click", "1")

    def drag(self, x, y, dx, dy, grabbed):
        """Presses the pointer's button at (x, y), waits for `grabbed()` to
        tell that Weston's grab has started, which the client's answer to the
        press starts; then moves the pointer by (dx, dy) in a few steps and
        lets go."""
        self.pointer(x, y)
        self.seat.xdotool("mousedown", "1")
        try:
            wait_for("Weston's grab", grabbed, timeout=20)
            for step in range(1, 6):
                self.pointer(x + dx * step / 5, y + dy * step / 5)
        finally:
            self.seat.xdotool("mouseup", "1")

    def cursor(self):
        """Where the pointer's cursor lies on the output, as (x0, y0, x1, y1)
        in logical pixels; None while it has none."""
        m = re.search(r"role wl_pointer-cursor[^\n]*\n\s*position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)",
                      self.scene())
        return tuple(int(v) for v in m.groups()) if m else None

    def scene(self):
        """Weston's own account of its outputs, layers and views."""
        result = subprocess.run(["weston-debug", "scene-graph"], env=self.env(WAYLAND_DISPLAY=self.socket),
                                capture_output=True, text=True, timeout=20)
        if result.returncode != 0:
            raise AssertionError(f"weston-debug scene-graph: status {result.returncode}, "
                                 f"{result.stderr.strip()!r}; Weston's status {self.proc.poll()}, "
                                 f"its log ends {read(self.log)[-2000:]!r}")
        return result.stdout

    def toplevels(self, title):
        """Where the windows titled `title` lie on the output, as (x0, y0,
        x1, y1) in logical pixels, the top one first."""
        found = re.findall(r"top-level window '" + re.escape(title) + r"'[^\n]*\n\s*position: "
                           r"\((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)", self.scene())
        return [tuple(int(v) for v in place) for place in found]

    def toplevel(self, title, timeout=10):
        """Where the top window titled `title` lies, once Weston shows one:
        a client's window is on Weston's scene only once the compositor has
        mapped its first picture, which can come after the client's report."""
        wait_for(f"Weston to show '{title}'", lambda: self.toplevels(title), timeout=timeout)
        return self.toplevels(title)[0]

    def xwayland_pid(self):
        """The Xwayland this Weston started for its first X client, or None."""
        for path in glob.glob(f"/proc/{self.proc.pid}/task/*/children"):
            for pid in read(path).split():
                if read(f"/proc/{pid}/comm").strip() == "Xwayland":
                    return int(pid)
        return None

    def log_size(self):
        """Where the log ends now: `requests` reads what comes after it."""
        return os.path.getsize(self.log)

    def requests(self, since=0):
        """The requests its clients made (protocol_log) after byte `since`
        of the log, as (wall-clock seconds, "wl_surface@7", "commit", the
        arguments' text)."""
        with open(self.log, "rb") as f:
            f.seek(since)
            lines = f.read().decode(errors="replace").splitlines()
        now = time.time()
        out = []
        for line in lines:
            m = REQUEST.match(line)
            if m:
                out.append((wall_clock(int(m.group(1)) * 1000 + int(m.group(2)), now), m.group(3), m.group(4),
                            m.group(5)))
        return out

    def screenshot(self, path):
        shots = os.path.join(self.tmp, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.makedirs(shots)
        subprocess.run(["weston-screenshooter"], env=self.env(WAYLAND_DISPLAY=self.socket), cwd=shots,
                       check=True, capture_output=True, timeout=20)
        made = glob.glob(os.path.join(shots, "*.png"))
        if len(made) != 1:
            raise AssertionError(f"the screenshooter left {made}")
        shutil.move(made[0], path)
        return path

    def close(self):
        end(self.proc, 10)
        if self.seat is not None:
            self.seat.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def wall_clock(us32, near):
    """The log's CLOCK_REALTIME microseconds, kept to their low 32 bits
    (they wrap every 71 minutes), as the seconds nearest `near`."""
    wrap = 1 << 32
    return (us32 + wrap * round((near * 1e6 - us32) / wrap)) / 1e6


def find_picture(shot, expected):
    """Where the picture `expected` lies in the screenshot `shot`, found by
    its middle row; None if nowhere."""
    sw, sh, data = shot
    ew, eh, e = expected
    row = e[(eh // 2) * ew * 3:(eh // 2 + 1) * ew * 3]
    at = data.find(row)
    while at >= 0:
        if at % 3 == 0:
            x, y = (at // 3) % sw, (at // 3) // sw - eh // 2
            if x + ew <= sw and 0 <= y and y + eh <= sh:
                return x, y
        at = data.find(row, at + 1)
    return None
