"""The clock as a native client of a Weston (harness/weston.py), started as
a Wayland session starts it: no X display, no platform named, an empty home
and a known time. What it asked of the compositor and what it was told come
from its protocol log (libwayland's WAYLAND_DEBUG on the client's side); its
watch area is found on Weston's screenshots.

A test file runs its cases through `main`, which reports the file skipped
(status 77) where Weston or Qt's Wayland plugin is not installed."""

import collections
import os
import re
import subprocess
import sys
import tempfile
import time

import desktop_harness
import guilib
from guilib import ReportedClock, Report, clean_tree, die_with_parent, fake_time, frame_picture, read_picture, wait_for
from weston import find_picture, missing, read

SKIP = 77

# One message as the client logs it: a request it sent, then an event it got.
#   [2541205.209]  -> xdg_toplevel@14.set_title("Corvanel")
#   [2541290.930] xdg_toplevel@14.configure(0, 0, array[0])
MESSAGE = re.compile(r"\[\s*\d+\.\d+\]\s+(-> +)?(\w+)@(\d+)\.(\w+)\((.*)\)$")
ARGUMENT = re.compile(r'\s*("(?:[^"\\]|\\.)*"|[^,]+)\s*(?:,|$)')

Message = collections.namedtuple("Message", "sent object name args")


def arguments(text):
    """A message's arguments as strings: quotes taken off, a new object as
    its name ("xdg_toplevel@14")."""
    out = []
    for value in ARGUMENT.findall(text):
        if value.startswith('"'):
            value = value[1:-1]
        elif value.startswith("new id "):
            value = value[len("new id "):]
        out.append(value)
    return out


def size(args):
    return int(args[0]), int(args[1])


class WaylandClock(ReportedClock):
    """The program on `weston`, its clock started at `start_epoch` (None for
    the real time) in zone `tz`, `speed` times as fast when given; with
    `protocol` its stderr is its protocol log."""

    def __init__(self, weston, start_epoch=None, tz="UTC", env=None, speed=None, protocol=True):
        self.weston, self.tz = weston, tz
        self.root = tempfile.mkdtemp(prefix="clock-", dir=weston.tmp)
        self.tree = os.path.join(self.root, "tree")
        self.report = Report(os.path.join(self.root, "report.txt"))
        full_env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TZ": tz, **clean_tree(self.tree),
                    **weston.client_env(), "CORVANEL_TEST_REPORT": self.report.path, **desktop_harness.font_env()}
        if protocol:
            full_env["WAYLAND_DEBUG"] = "1"
        full_env.update(env or {})
        full_env.update(fake_time(start_epoch, tz, speed))
        self.start_epoch, self.speed = start_epoch, speed or 1
        self.shown = False
        self.log_path = os.path.join(self.root, "clock.log")
        self.protocol_path = os.path.join(self.root, "protocol.log") if protocol else self.log_path
        self.real_start = time.time()
        with open(self.log_path, "w") as out, open(self.protocol_path, "a") as err:
            self.proc = subprocess.Popen([guilib.ARGS.clock], env=full_env, cwd=self.root, stdout=out, stderr=err,
                                         preexec_fn=die_with_parent)
        try:
            wait_for("the first ticks", lambda: len(self.readings()) >= 2 or self.proc.poll() is not None,
                     timeout=20)
            if self.proc.poll() is not None:
                raise AssertionError(f"the clock ended with status {self.proc.returncode}: {read(self.log_path)!r}")
            # The ticks run from the start, before the compositor's first
            # configure; the window's geometry goes with its answer to it.
            if protocol:
                wait_for("the window's answer to the first configure", lambda: (self.windows() or [{}])[0].get("geometry"),
                         timeout=20)
        except BaseException:
            self.stop()
            raise

    def on_screen(self):
        """Returns once Weston shows the window and the watch area's own
        surface over it, which it puts on its scene only when they are
        mapped: on a loaded machine that can be well after the first ticks."""
        if not self.shown:
            self.weston.toplevel("Corvanel", timeout=20)
            wait_for("the watch area's surface on Weston's scene",
                     lambda: f"role wl_subsurface, PID {self.proc.pid}," in self.weston.scene(), timeout=20)
            self.shown = True

    def messages(self):
        out = []
        for line in read(self.protocol_path).splitlines():
            m = MESSAGE.match(line)
            if m:
                out.append(Message(bool(m.group(1)), f"{m.group(2)}@{m.group(3)}", m.group(4), arguments(m.group(5))))
        return out

    def windows(self):
        """The client's toplevels and popups in the order it made them, each a
        dict of what it asked and was told: kind, surface, title, app_id,
        max_size, min_size, configures, geometry (its window geometries),
        parent (a popup's parent window) and destroyed."""
        roles, surfaces, out = {}, {}, []
        for m in self.messages():
            if m.sent and m.name in ("get_toplevel", "get_popup"):
                window = {"kind": m.name[4:], "surface": m.object, "title": None, "app_id": None, "max_size": None,
                          "min_size": None, "configures": [], "geometry": [], "destroyed": False,
                          "parent": surfaces.get(m.args[1]) if m.name == "get_popup" else None}
                roles[m.args[0]] = surfaces[m.object] = window
                out.append(window)
            elif m.object in roles:
                window = roles[m.object]
                if m.name in ("set_title", "set_app_id"):
                    window[m.name[4:]] = m.args[0]
                elif m.name in ("set_max_size", "set_min_size"):
                    window[m.name[4:]] = size(m.args)
                elif m.name == "configure" and not m.sent:
                    window["configures"].append(tuple(m.args))
                elif m.name == "destroy" and m.sent:
                    window["destroyed"] = True
                    del roles[m.object]
            elif m.object in surfaces and m.sent and m.name == "set_window_geometry":
                surfaces[m.object]["geometry"].append(tuple(int(v) for v in m.args))
        return out

    def main_window(self):
        return self.windows()[0]

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def shoot_mid_second(clock, path):
    """Weston's screenshot taken in the middle of a second of the clock's
    time, far from the tick at its start; returns (path, the second's epoch)."""
    clock.on_screen()
    wait_for("the middle of a second", lambda: 0.3 <= clock.fake_now() % 1 <= 0.5, timeout=3, interval=0.01)
    second = int(clock.fake_now())
    clock.weston.screenshot(path)
    return path, second


def watch_on_screen(clock, shot, width, height, candidates):
    """The rectangle of the screenshot that holds a watch area of width x
    height device pixels: where one of `candidates`' frames lies, found by
    its middle row, which the second hand does not reach."""
    picture = read_picture(shot)
    for t in candidates:
        path = os.path.join(clock.root, f"frame-{t.replace(':', '')}-{width}x{height}.bmp")
        place = find_picture(picture, read_picture(frame_picture(t, width, height, path)))
        if place:
            return place[0], place[1], width, height
    raise AssertionError(f"no frame of {candidates} at {width}x{height} anywhere in the screenshot {shot}")


def park_pointer(weston, title="Corvanel"):
    """Moves the seat's pointer to a corner of the output that no window
    titled `title` covers, where its cursor is drawn over none of them.
    Weston's pointer starts at (100, 100), a window's place as much as any."""
    width, height = weston.size
    windows = weston.toplevels(title)
    for x, y in ((1, height - 2), (width - 2, height - 2), (width - 2, 40), (1, 40)):
        # The cursor's picture reaches 32 pixels from its hot spot either way.
        if not any(x0 - 32 <= x < x1 + 32 and y0 - 32 <= y < y1 + 32 for x0, y0, x1, y1 in windows):
            weston.pointer(x, y)
            # Weston takes the motion from the seat's X server, apart from
            # the screenshooter's request: its cursor shows it has it.
            wait_for("the cursor in the corner", lambda: (lambda c: c and c[0] <= x < c[2] and c[1] <= y < c[3])(
                weston.cursor()), timeout=20)
            return
    raise AssertionError(f"no corner of the output is clear of {windows}")


def main():
    reason = missing()
    if reason:
        print(f"skipped: {reason}")
        sys.exit(SKIP)
    guilib.main()
