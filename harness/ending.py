"""The clock's end, as a user, a session or a terminal asks for it at any
moment of the start: the program started afresh on a Weston with a seat
(weston.py), then, a chosen time after the spawn, its window's close button
clicked or SIGTERM or SIGINT sent, and how long it took to end, with what
status and output. bench/exit_loop.py runs it many times and prints the
figures; the suite runs a bounded loop of it (tests/gui/wayland_exit_test.py).

A close button can only be clicked once Weston shows the window: the click
comes at the chosen moment or as soon as the window is on Weston's scene,
whichever is later. Busy loops beside it hold up every process on the same
cores, the clock's start and its end among them."""

import collections
import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import X
from Xlib.ext import xtest

import desktop_harness
from clock_report import Report
from desktop_harness import clean_tree, die_with_parent, threads_waiting

WAYS = ("close", "SIGTERM", "SIGINT")
# Qt's own window decoration: its close button lies this far in from the
# window's top right corner, in logical pixels.
CLOSE_BUTTON = (18, 14)
# How long a close may wait for Weston to show the window, on a loaded machine.
SHOWN_BOUND = 30.0
SIG_DFL = 0

_libc = ctypes.CDLL(None, use_errno=True)

# way: one of WAYS; moment: the chosen time after the spawn, in seconds;
# asked: when the end was asked (the click or the signal), after the spawn;
# late: for a close, how long after its moment Weston first showed the
# window (0 if it did then); phase: how far the start had come by then
# ("uncaught": no handler of its own for SIGTERM yet, "toolkit": not yet its
# window, "window": not yet a tick, "ticking"; "ended first" if it ended
# unasked, "never shown" if Weston never showed it); status: the exit status
# (None for a hang, which is killed); took: seconds from the ask to the end,
# or to the bound for a hang; output: what it wrote; waits: where its threads
# waited, for a hang; shown: whether Weston still showed its window then.
Ending = collections.namedtuple("Ending", "way moment asked late phase status took output waits shown")


class BusyLoops:
    """`count` shell loops that spin until closed, on the cores this process
    may run on."""

    def __init__(self, count):
        self.procs = [subprocess.Popen(["sh", "-c", "while :; do :; done"], preexec_fn=die_with_parent)
                      for _ in range(count)]

    def close(self):
        for proc in self.procs:
            proc.kill()
        for proc in self.procs:
            proc.wait()


def end_once(weston, program, way, moment, bound, on_hang=None):
    """Starts `program` on `weston` and ends it `moment` seconds after the
    spawn by `way`; waits `bound` seconds for the end. A hang is killed,
    after `on_hang` (given the pid) when there is one."""
    root = tempfile.mkdtemp(prefix="clock-", dir=weston.tmp)
    try:
        return _end_once(weston, program, way, moment, bound, on_hang, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def _end_once(weston, program, way, moment, bound, on_hang, root):
    report = Report(os.path.join(root, "report.txt"))
    env = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8", "TZ": "UTC", **clean_tree(os.path.join(root, "tree")),
           **weston.client_env(), "CORVANEL_TEST_REPORT": report.path, **desktop_harness.font_env()}
    log = os.path.join(root, "clock.log")
    with open(log, "w") as out:
        proc = subprocess.Popen([program], env=env, cwd=root, stdout=out, stderr=subprocess.STDOUT,
                                preexec_fn=_as_a_session_starts_it)
    spawned = time.monotonic()
    pidfd = os.pidfd_open(proc.pid)
    late, waits, shown = 0.0, None, None
    try:
        ended = _wait(pidfd, spawned + moment - time.monotonic())
        asked = time.monotonic()
        if ended:
            phase = "ended first"
        elif way == "close":
            place = _shown(weston, pidfd, spawned + SHOWN_BOUND)
            if place is None:
                ended = _wait(pidfd, 0)
                phase = "ended first" if ended else "never shown"
            else:
                (_, top, right, _), late = place
                x, y = right - CLOSE_BUTTON[0], top + CLOSE_BUTTON[1]
                # Two moves, so the pointer enters the new window even if it
                # already stood where the button now is.
                weston.pointer(x - 2, y)
                weston.pointer(x, y)
                time.sleep(0.1)
                phase = _phase(proc.pid, report)
                asked = time.monotonic()
                _click(weston.seat.x)
        else:
            phase = _phase(proc.pid, report)
            asked = time.monotonic()
            proc.send_signal(getattr(signal, way))
        if phase != "never shown":
            ended = ended or _wait(pidfd, asked + bound - time.monotonic())
        took = time.monotonic() - asked
        if not ended:
            waits = threads_waiting(proc.pid)
            shown = bool(_toplevels(weston))
            if on_hang:
                on_hang(proc.pid)
            proc.kill()
        proc.wait()
    finally:
        os.close(pidfd)
    with open(log, errors="replace") as f:
        output = f.read()
    return Ending(way, moment, asked - spawned, late, phase, proc.returncode if ended else None, took, output,
                  waits, shown)


def _as_a_session_starts_it():
    die_with_parent()
    # A loop started in the background by a shell has SIGINT ignored, and
    # the clock would keep that until it catches the signal itself.
    for signum in (signal.SIGINT, signal.SIGTERM):
        _libc.signal(signum, SIG_DFL)


def _wait(pidfd, seconds):
    """Whether the process ended within `seconds`."""
    poller = select.poll()
    poller.register(pidfd, select.POLLIN)
    return bool(poller.poll(max(0, seconds) * 1000))


def _phase(pid, report):
    if not _catches(pid, signal.SIGTERM):
        return "uncaught"
    readings = len(report.readings())
    return "toolkit" if readings == 0 else "window" if readings == 1 else "ticking"


def _catches(pid, signum):
    """Whether `pid` has a handler of its own for `signum` now."""
    with open(f"/proc/{pid}/status") as f:
        caught = next(line.split()[1] for line in f if line.startswith("SigCgt:"))
    return bool(int(caught, 16) >> (signum - 1) & 1)


def _toplevels(weston):
    # Under load weston-debug can fail to connect; the next look tries again.
    try:
        return weston.toplevels("Corvanel")
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return []


def _shown(weston, pidfd, deadline):
    """Where Weston shows the window once it does, and how long after the
    first look (0 if at it); None if the program ended first or the
    deadline passed."""
    first = looked = time.monotonic()
    while True:
        found = _toplevels(weston)
        if found:
            return found[0], looked - first
        if looked > deadline or _wait(pidfd, 0.05):
            return None
        looked = time.monotonic()


def _click(x):
    """The seat's left button pressed and let go, straight through XTEST: a
    click that takes no process's start, so the exit time is the clock's."""
    xtest.fake_input(x, X.ButtonPress, 1)
    xtest.fake_input(x, X.ButtonRelease, 1)
    x.sync()
