"""The clock on a desktop, measured beside xclock: CPU and wakeups, memory
(after start and after a day of ticks), the start, and the tick's lag after
the wall-clock second beside a plain Qt timer.

Every clock runs on an Xvfb of its own with openbox (the window tests'
desktop, harness/desktop_harness.py), so each X server's time is that
clock's alone. Figures come from /proc: the scheduler's run time of every
thread (task/*/schedstat), voluntary context switches (task/*/status) and
smaps_rollup.

  /usr/bin/python3 bench/desktop_bench.py [--build DIR]
      [--only cpu,memory,day,start,lag,floor,wayland,count] [--rounds N] [--maps]
      [--warmup S] [--seconds S] [--lag-seconds S] [--count-warmup S] [--keep-dumps DIR]
      [--compare [NAME=VALUE,...@]BUILD_DIR_OR_PROGRAM]...

--compare runs an older build, or this one under other settings, in the
same minute and, for the start, in alternating starts. The floor part runs
each clock with the plain Qt window woken each second and nothing else,
--rounds times, as a desktop usually is: the gap between them moves with
what else runs.
PSS depends on who else maps the same libraries; RSS is the steady figure.

The wayland part runs, --rounds times, side by side: the clock (and each
--compare program) natively on a headless Weston of its own and on an Xvfb,
the clock and xclock through a Weston's Xwayland, and the plain Qt window
woken each second natively; the compositor's CPU is Weston's and its
Xwayland's. Then, for --lag-seconds apart from them, each clock natively on a
Weston that logs its clients' requests: when each commit reached Weston
after the wall-clock second, and the damage_buffer rectangles of each.

The count part counts instructions, which a loaded machine hardly moves,
where it can make CPU times vary several times over: callgrind's Ir of each
program and of its display server (its Xvfb or its Weston), every thread,
from callgrind's zero to its dump a whole minute later (the second hand's
damage changes with its angle), each sent between two ticks after a warm-up
from the window's showing on, --rounds times. A round counts every place in
the same minute, so the hands lie alike for all: each clock on X11 under
openbox, natively on a headless Weston and on a Weston with a seat, which
activates the window as openbox does, and corvanel-wayland-floor on a
headless Weston, a plain client committing the frame's own damage each
second on an opaque wl_shm surface (Weston's floor for a tick), and with
--subsurface on a subsurface, as the clock's watch area is. An activated
window's Label1 lives to the end of the next minute (on a headless Weston it
goes at the first minute's end): the windows counted with it gone start two
minutes before those counted with it shown. Beside each counted program the
same runs without valgrind, for its wakeups a second by thread.
--keep-dumps keeps the dumps, for callgrind_annotate.

The start row times every program, the plain Qt window included, by one
event: its first content, the first time the client window's pixels are
not uniform (a background set for the map counts).

Goals: CPU of clock + server at most 1.0 x xclock's; one wakeup a second;
RSS at most 30 MB and flat over a day, at most 1 MB above the plain Qt
window's; the client at most 5 ms a minute above the plain window woken
each second, the two alone; start to first complete frame at
most 60 ms median, never blank at map; first content at most 10 ms after
the plain window's; tick lag p99 at most 10 ms with no second skipped or
repeated. Natively on Wayland: the client's CPU at most 1.2 x its own on X11,
at most 1.05 wakeups a second, RSS at most 1 MB above X11's, client and Weston
at most 0.4 x xclock's client, Weston and Xwayland; a commit's p99 at most
5 ms after the second, damaging only what the tick changed. Counted: the
client natively at most 1.2 x its count on X11; Weston at most 1.2 x its
count for the plain client and at most 45,000 a second; the label shown
costing only its own pixels more than the label gone.
"""

import argparse
import collections
import concurrent.futures
import glob
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from clock_report import Report, seconds_and_ms
from desktop_harness import LIBFAKETIME, WATCH_SIDE, Desktop, clean_tree, die_with_parent, rgb_from_bgrx, run_ns, smaps
from desktop_harness import wait_for
from pictures import frame_picture, read_picture, same_picture
from weston import Weston
from Xlib import X

HERE = os.path.dirname(os.path.abspath(__file__))

MB = 1024 * 1024


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    p.add_argument("--only", default="cpu,memory,day,start,lag")
    p.add_argument("--warmup", type=float, default=5)
    p.add_argument("--seconds", type=float, default=60, help="CPU window")
    p.add_argument("--lag-seconds", type=float, default=120)
    p.add_argument("--starts", type=int, default=10)
    p.add_argument("--rounds", type=int, default=5, help="rounds of the floor and wayland parts")
    p.add_argument("--day-speed", type=int, default=720)
    p.add_argument("--day-seconds", type=float, default=120)
    p.add_argument("--maps", action="store_true", help="memory by mapping after start")
    p.add_argument("--count-warmup", type=float, default=20, help="for the count, after each window is up")
    p.add_argument("--keep-dumps", help="a folder for the count's callgrind dumps, for callgrind_annotate")
    p.add_argument("--env", action="append", default=[], help="NAME=VALUE for every corvanel started")
    p.add_argument("--compare", action="append", default=[],
                   help="[NAME=VALUE,...@]PROGRAM: another corvanel (a build folder or program before a change, or "
                        "this one, with nothing after the @, under other settings) for the CPU, memory and start rows")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    args.only = set(args.only.split(","))
    return args


# --- /proc -------------------------------------------------------------------


def tasks(pid):
    return glob.glob(f"/proc/{pid}/task/*")


def switches(pid):
    """Voluntary context switches by thread name, and their sum."""
    by_thread = {}
    for t in tasks(pid):
        try:
            with open(t + "/status") as f:
                fields = dict(line.split(":", 1) for line in f if ":" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue
        name = fields["Name"].strip()
        by_thread[name] = by_thread.get(name, 0) + int(fields["voluntary_ctxt_switches"])
    return by_thread


def maps(pid):
    """Rss and Pss in bytes by mapped file (anonymous mappings by kind)."""
    by = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split()
            if head and "-" in head[0] and ":" not in head[0]:
                name = head[5] if len(head) > 5 else "[anonymous]"
                if name.startswith("/SYSV"):
                    name = "[SysV shared memory]"
            elif head and head[0] in ("Rss:", "Pss:"):
                entry = by.setdefault(name, [0, 0])
                entry[0 if head[0] == "Rss:" else 1] += int(head[1]) * 1024
    return sorted(by.items(), key=lambda kv: -kv[1][1])


# --- the clocks ----------------------------------------------------------------


class Client:
    """A program on a desktop of its own, in an empty home; `server_wrap`
    goes before the X server's command, and the window is awaited for
    `timeout` seconds."""

    def __init__(self, argv, env=None, window_name=None, report=None, server_wrap=(), timeout=10):
        self.desktop = Desktop(wrap=server_wrap)
        self.tree = tempfile.mkdtemp(prefix="client-", dir=self.desktop.tmp)
        full = self.desktop.base_env(**clean_tree(self.tree))
        if report:
            full["CORVANEL_TEST_REPORT"] = report
        full.update(env or {})
        self.proc = subprocess.Popen(argv, env=full, cwd=self.tree, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.desktop.procs.append(self.proc)
        if window_name:
            wait_for(f"{argv[0]}'s window", lambda: self.desktop.windows(self.proc.pid, window_name), timeout=timeout)

    @property
    def server(self):
        return self.desktop.xvfb.pid

    @property
    def servers(self):
        return [self.server]

    def close(self):
        self.desktop.close()


class WestonClient:
    """A program on a headless Weston of its own, in an empty home: a native
    Wayland client, or with `x11` an X client of the Weston's Xwayland.
    `weston` holds more of Weston's options; a native client with a `title`
    is ready once its window titled so is on Weston's scene, waited for
    `timeout` seconds."""

    def __init__(self, argv, env=None, x11=False, window_name=None, protocol_log=False, weston=None, title=None,
                 timeout=20):
        self.weston = Weston(xwayland=x11, protocol_log=protocol_log, **(weston or {}))
        tree = tempfile.mkdtemp(prefix="client-", dir=self.weston.tmp)
        # Qt is told which, as a user's session tells it; xclock ignores it.
        reach = {"DISPLAY": self.weston.display, "QT_QPA_PLATFORM": "xcb"} if x11 else \
            {**self.weston.client_env(), "QT_QPA_PLATFORM": "wayland"}
        full = self.weston.env(**clean_tree(tree), **reach)
        full.update(env or {})
        self.since = self.weston.log_size()
        self.proc = subprocess.Popen(argv, env=full, cwd=tree, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=die_with_parent)
        try:
            ready = (lambda: self._x_windows(full, window_name)) if x11 else \
                (lambda: self.weston.toplevels(title)) if title else self._on_wayland
            wait_for(f"{argv[0]} on weston", lambda: self.proc.poll() is not None or ready(), timeout=timeout,
                     interval=0.5 if title else 0.05)
            if self.proc.poll() is not None:
                raise SystemExit(f"desktop_bench: {argv[0]} on weston ended with status {self.proc.returncode}")
        except BaseException:
            self.close()
            raise

    def _x_windows(self, env, name):
        return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.proc.pid),
                               "--name", name], env=env, capture_output=True, text=True).stdout.split()

    def _on_wayland(self):
        """Whether Qt's Wayland platform is loaded: every native client here is a Qt program."""
        with open(f"/proc/{self.proc.pid}/maps") as f:
            return "/platforms/libqwayland-generic.so" in f.read()

    @property
    def servers(self):
        """Weston, and its Xwayland once a client has started it."""
        return [self.weston.proc.pid] + [p for p in [self.weston.xwayland_pid()] if p]

    def close(self):
        if self.proc.poll() is None:
            stop(self.proc)
        self.weston.close()


def compared(args):
    """The --compare programs as (name, program, environment)."""
    out = []
    for other in args.compare:
        extra, _, program = other.rpartition("@")
        program = os.path.abspath(program or args.build)
        if os.path.isdir(program):
            program = os.path.join(program, "corvanel")
        if not os.access(program, os.X_OK):
            raise SystemExit(f"desktop_bench: {program}: not a program")
        out.append((f"corvanel {other}", program, dict(kv.split("=", 1) for kv in extra.split(",") if kv)))
    return out


def corvanel(args, report=None, env=None, program=None, on_weston=None):
    """The clock on a desktop of its own; `on_weston` puts it on a Weston
    instead, with these WestonClient arguments."""
    full = dict(kv.split("=", 1) for kv in args.env)
    full.update(env or {})
    if report:
        full["CORVANEL_TEST_REPORT"] = report
    argv = [program or os.path.join(args.build, "corvanel")]
    if on_weston is not None:
        return WestonClient(argv, env=full, window_name="^Corvanel$", **on_weston)
    return Client(argv, env=full, window_name="^Corvanel$")


def lag_figures(ticks):
    lags = sorted(ms for _, ms in ticks)
    skipped = repeated = 0
    for (a, _), (b, _) in zip(ticks, ticks[1:]):
        step = (b - a) % 86400
        if step == 0:
            repeated += 1
        elif step > 1:
            skipped += step - 1
    if not lags:
        return "no ticks"
    pct = lambda q: lags[min(len(lags) - 1, int(q * len(lags)))]
    return (f"{len(lags)} ticks, lag p50 {pct(0.5)} ms, p99 {pct(0.99)} ms, max {lags[-1]} ms, "
            f"skipped {skipped}, repeated {repeated}")


# --- the parts -----------------------------------------------------------------


def cpu_memory_lag(args, work):
    """Everything that runs at the true pace, side by side in one window."""
    report = os.path.join(work, "cpu-report.txt") if "lag" in args.only else None
    plain_report = os.path.join(work, "plain-report.txt")
    clients, plain = {}, None
    try:
        start_clients(args, clients, report)
        if report:
            plain = subprocess.Popen([os.path.join(args.build, "corvanel-plain-timer"), plain_report],
                                     preexec_fn=die_with_parent)
        started = time.monotonic()
        time.sleep(args.warmup)
        if "memory" in args.only:
            memory_after_start(clients)
            if args.maps:
                memory_by_mapping(clients)
        if "cpu" in args.only:
            cpu(args, clients, plain)
        if report:
            time.sleep(max(0.0, args.lag_seconds - (time.monotonic() - started)))
            stop(plain)
            lag(args, report, plain_report)
    finally:
        if plain:
            stop(plain)
        for c in clients.values():
            c.close()


def start_clients(args, clients, report):
    """Starts into `clients`, by name, the programs measured side by side;
    the clock writing `report` joins them when there is one."""
    # The clock as a user runs it; the tick report for the lag row costs a
    # file write a tick, so it goes to a clock of its own.
    clients["corvanel"] = corvanel(args)
    if report:
        clients["corvanel, writing a report"] = corvanel(args, report=report)
    for name, program, env in compared(args):
        clients[name] = corvanel(args, env=env, program=program)
    clients["xclock"] = Client(["xclock", "-analog", "-update", "1"], window_name="^xclock$")
    # The toolkit's own floor: a window with a menu bar and a label that
    # draws nothing and never wakes.
    clients["plain Qt window"] = Client([os.path.join(args.build, "corvanel-plain-window")], window_name="^plain$")
    # And the same window waking as the clock does, to do nothing.
    clients["plain Qt window, empty tick"] = Client([os.path.join(args.build, "corvanel-plain-window"), "--tick"],
                                                    window_name="^plain$")


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
    proc.wait()


def memory_after_start(clients):
    print("\n== memory after start (smaps_rollup) ==")
    for name, c in clients.items():
        r = smaps(c.proc.pid)
        print(f"{name:28s} RSS {r.rss / MB:6.1f} MB  PSS {r.pss / MB:6.1f} MB  "
              f"anonymous {r.anon / MB:5.1f} MB")


def memory_by_mapping(clients):
    """Where the clock's RSS differs from the plain window's, largest first."""
    clock = dict(maps(clients["corvanel"].proc.pid))
    floor = dict(maps(clients["plain Qt window"].proc.pid))
    rows = sorted(((clock.get(n, (0, 0))[0], floor.get(n, (0, 0))[0], n) for n in clock.keys() | floor.keys()),
                  key=lambda r: -abs(r[0] - r[1]))
    print("\nRSS by mapping, MB: corvanel, the plain Qt window, the difference (the largest 25):")
    for rss, plain_rss, name in rows[:25]:
        print(f"  {rss / MB:6.2f} {plain_rss / MB:6.2f} {(rss - plain_rss) / MB:+6.2f}  {name}")


class Usage:
    """A process's CPU time and voluntary switches by thread, since `before`
    (a Usage taken earlier) when given."""

    def __init__(self, pid, before=None):
        self.ns, self.switches = run_ns(pid), switches(pid)
        if before:
            self.ns -= before.ns
            self.switches = {k: v - before.switches.get(k, 0) for k, v in self.switches.items()}


def cpu(args, clients, plain):
    """CPU a minute and wakeups a second over args.seconds of each client
    and its X server, of the plain timer when it runs, and the clocks'
    against xclock's."""
    before = {n: (Usage(c.proc.pid), Usage(c.server)) for n, c in clients.items()}
    plain_before = Usage(plain.pid) if plain else None
    t0 = time.monotonic()
    time.sleep(args.seconds)
    span = time.monotonic() - t0
    used = {n: (Usage(c.proc.pid, before[n][0]), Usage(c.server, before[n][1])) for n, c in clients.items()}
    per_minute = lambda u: u.ns / 1e6 * 60 / span
    per_second = lambda u: sum(u.switches.values()) / span
    print(f"\n== CPU over {span:.0f} s after {args.warmup:.0f} s (ms of CPU a minute) ==")
    rows = {}
    for n, (client, server) in used.items():
        rows[n] = (per_minute(client), per_minute(server))
        threads = ", ".join(f"{k} {v / span:.2f}" for k, v in sorted(client.switches.items(), key=lambda kv: -kv[1])
                            if v)
        print(f"{n:28s} client {rows[n][0]:7.1f}  server {rows[n][1]:7.1f}  both {sum(rows[n]):7.1f}   "
              f"client wakeups/s {per_second(client):.2f} ({threads}); server {per_second(server):.2f}")
    if plain:
        # What a Qt process pays for waking once a second and doing nothing.
        timer = Usage(plain.pid, plain_before)
        print(f"{'plain 1000 ms QTimer':28s} client {per_minute(timer):7.1f}  (no window, no X)   "
              f"wakeups/s {per_second(timer):.2f}")
    against_xclock(rows)


def against_xclock(rows):
    """Each clock's CPU a minute over xclock's, the client alone and with its server."""
    xc, xs = rows["xclock"]
    for n in (n for n in rows if n.startswith("corvanel")):
        c, s = rows[n]
        print(f"{n} / xclock: client {c / xc:.2f} x, client+server {(c + s) / (xc + xs):.2f} x (goal <= 1.0 x)")


def lag(args, report, plain_report):
    print(f"\n== tick lag after the wall-clock second over {args.lag_seconds:.0f} s ==")
    print("corvanel              " + lag_figures(Report(report).ticks()))
    # The plain timer has no creation reading to leave out.
    print("plain 1000 ms QTimer  " + lag_figures(_plain(plain_report)))


def floor(args, work):
    """Each clock (this one, then the --compare programs) with the plain Qt
    window woken each second and nothing else, round after round, each pair
    started in the other order each round."""
    plain_argv = [os.path.join(args.build, "corvanel-plain-window"), "--tick"]
    clocks = [("corvanel", None, {})] + compared(args)
    rounds = {name: [] for name, _, _ in clocks}
    for n in range(args.rounds):
        for name, program, env in clocks:
            starts = [("clock", lambda: corvanel(args, env=env, program=program)),
                      ("plain", lambda: Client(plain_argv, window_name="^plain$"))]
            rounds[name].append(measured(args, starts[::-1] if n % 2 else starts))
    print(f"\n== each clock with the plain Qt window woken each second, the two alone: {args.rounds} rounds of "
          f"{args.seconds:.0f} s (ms of CPU a minute; MB) ==")
    for name, _, _ in clocks:
        print(f"{name}:")
        for n, r in enumerate(rounds[name]):
            (cc, cs, _, cr, _), (pc, ps, _, pr, _) = r["clock"], r["plain"]
            print(f"  round {n + 1}: client {cc:5.1f} vs {pc:5.1f} ({cc - pc:+5.1f}), server {cs:5.1f} vs {ps:5.1f}, "
                  f"RSS {cr:5.1f} vs {pr:5.1f} ({cr - pr:+4.1f})")
        for what, key, goal in (("client CPU", "client", "goal <= +5 ms a minute"), ("X server CPU", "server", ""),
                                ("RSS", "rss", "goal <= +1 MB")):
            clock = [getattr(r["clock"], key) for r in rounds[name]]
            plain = [getattr(r["plain"], key) for r in rounds[name]]
            print(f"  {what:12s} clock {spread(clock)}  plain {spread(plain)}  "
                  f"paired {spread([a - b for a, b in zip(clock, plain)])}  {goal}")


# Per client: its CPU and its servers' (ms a minute), its wakeups a second
# summed over its threads and by thread, its RSS after the warm-up (MB).
Figures = collections.namedtuple("Figures", "client server wakeups rss threads")


def measured(args, starts):
    """Starts each (name, start) in turn, then measures them side by side:
    {name: Figures}. Everything started is ended again."""
    clients = {}
    try:
        for name, start in starts:
            clients[name] = start()
        return measure(args, clients)
    finally:
        for c in clients.values():
            c.close()


def measure(args, clients):
    """RSS after args.warmup, then CPU and wakeups over args.seconds."""
    time.sleep(args.warmup)
    for name, c in clients.items():
        if c.proc.poll() is not None:
            raise SystemExit(f"desktop_bench: {name} ended with status {c.proc.returncode}")
    rss = {n: smaps(c.proc.pid).rss / MB for n, c in clients.items()}
    servers = {n: c.servers for n, c in clients.items()}
    servers_ns = lambda n: sum(run_ns(p) for p in servers[n])
    before = {n: (Usage(c.proc.pid), servers_ns(n)) for n, c in clients.items()}
    t0 = time.monotonic()
    time.sleep(args.seconds)
    span = time.monotonic() - t0
    out = {}
    for n, c in clients.items():
        used = Usage(c.proc.pid, before[n][0])
        out[n] = Figures(used.ns / 1e6 * 60 / span, (servers_ns(n) - before[n][1]) / 1e6 * 60 / span,
                         sum(used.switches.values()) / span, rss[n],
                         {k: v / span for k, v in used.switches.items() if v})
    return out


NATIVE, X11 = ", native Wayland", ", X11 on Xvfb"
THROUGH_XWAYLAND, XCLOCK, PLAIN = "corvanel through Xwayland", "xclock through Xwayland", "plain Qt window, native"


def wayland(args, work):
    """Each clock natively and on X11, the clock and xclock through Xwayland
    and the plain Qt window woken each second, side by side, each on a
    Weston (or an Xvfb) of its own, round after round in alternating
    order; then the ticks' commits natively, from Weston's protocol log."""
    clocks = [("corvanel", None, {})] + compared(args)
    starts = wayland_starts(args, clocks)
    rounds = [measured(args, starts[::-1] if n % 2 else starts) for n in range(args.rounds)]
    print(f"\n== Wayland beside X11: {args.rounds} rounds of {args.seconds:.0f} s after {args.warmup:.0f} s, each "
          f"program on a headless weston of its own (X11: an Xvfb), all at the same time (median [min .. max]) ==")
    figure_rows(rounds)
    goals(rounds, clocks)
    if args.lag_seconds:
        commits(args, work, clocks)


def wayland_starts(args, clocks):
    plain = os.path.join(args.build, "corvanel-plain-window")
    starts = []
    for name, program, env in clocks:
        starts.append((name + NATIVE, lambda p=program, e=env: corvanel(args, env=e, program=p, on_weston={})))
        starts.append((name + X11, lambda p=program, e=env: corvanel(args, env=e, program=p)))
    starts.append((THROUGH_XWAYLAND, lambda: corvanel(args, on_weston={"x11": True})))
    starts.append((XCLOCK, lambda: WestonClient(["xclock", "-analog", "-update", "1"], x11=True,
                                                window_name="^xclock$")))
    starts.append((PLAIN, lambda: WestonClient([plain, "--tick"])))
    return starts


def figure_rows(rounds):
    """Each figure's medians, a program a line; the compositor is Weston
    and its Xwayland where one runs, X11's server is its Xvfb."""
    figures = (("client CPU, ms a minute", lambda f: f.client, 1), ("compositor or X server CPU", lambda f: f.server, 1),
               ("total CPU", lambda f: f.client + f.server, 1), ("client wakeups a second", lambda f: f.wakeups, 2),
               ("RSS, MB", lambda f: f.rss, 1))
    width = max(len(name) for name in rounds[0])
    for what, value, digits in figures:
        print(what + ":")
        for name in rounds[0]:
            print(f"  {name:{width}s} {spread([value(r[name]) for r in rounds], digits)}")
    print("client wakeups a second by thread (medians):")
    for name in (n for n in rounds[0] if n.startswith("corvanel")):
        threads = {t for r in rounds for t in r[name].threads}
        by = sorted(((statistics.median(r[name].threads.get(t, 0) for r in rounds), t) for t in threads), reverse=True)
        print(f"  {name:{width}s} " + ", ".join(f"{t} {v:.2f}" for v, t in by if v >= 0.01))


def goals(rounds, clocks):
    """The Wayland goals, round by round: each clock natively against
    itself on X11 and against xclock through Xwayland; the --compare
    programs against this build."""
    paired = lambda f: [f(r) for r in rounds]
    xclock_total = lambda r: r[XCLOCK].client + r[XCLOCK].server
    print("goals, paired by round:")
    for name, _, _ in clocks:
        native, x11 = name + NATIVE, name + X11
        print(f"  {name}:")
        print(f"    client CPU native / X11            {spread(paired(lambda r: r[native].client / r[x11].client), 2)}"
              "  (goal <= 1.2)")
        print(f"    wakeups a second native            {spread(paired(lambda r: r[native].wakeups), 2)}"
              f"  (goal <= 1.05; X11 {spread(paired(lambda r: r[x11].wakeups), 2)})")
        print(f"    RSS native - X11, MB               {spread(paired(lambda r: r[native].rss - r[x11].rss), 1, '+')}"
              "  (goal <= +1)")
        print(f"    native (client + weston) / xclock  "
              f"{spread(paired(lambda r: (r[native].client + r[native].server) / xclock_total(r)), 2)}"
              "  (client, weston and Xwayland; goal <= 0.4)")
    print(f"  through Xwayland (client + weston + Xwayland) / xclock's: "
          f"{spread(paired(lambda r: (r[THROUGH_XWAYLAND].client + r[THROUGH_XWAYLAND].server) / xclock_total(r)), 2)}")
    for name, _, _ in clocks[1:]:
        print(f"  {name} - corvanel:")
        for where in (NATIVE, X11):
            a, b = "corvanel" + where, name + where
            diff = lambda key: spread(paired(lambda r: getattr(r[b], key) - getattr(r[a], key)), 1, "+")
            print(f"    {where[2:]:16s} client CPU {diff('client')}  server CPU {diff('server')}  RSS {diff('rss')}  "
                  f"wakeups {spread(paired(lambda r: r[b].wakeups - r[a].wakeups), 2, '+')}")


def commits(args, work, clocks):
    """Each clock natively on a Weston that logs its requests, side by
    side for args.lag_seconds: when each commit of the window reached Weston
    after the wall-clock second, and what it damaged. Apart from the CPU
    rounds, since the log costs Weston and the report costs the clock."""
    clients = {}
    try:
        for name, program, env in clocks:
            report = os.path.join(work, f"commits-{len(clients)}.txt")
            clients[name] = (corvanel(args, report=report, env=env, program=program,
                                      on_weston={"protocol_log": True}), report)
        steady = time.time() + args.warmup
        time.sleep(args.lag_seconds)
        print(f"\n== the ticks natively over {args.lag_seconds:.0f} s, from weston's protocol log after "
              f"{args.warmup:.0f} s ==")
        for name, (c, report) in clients.items():
            window = [x for x in window_commits(c.weston.requests(c.since)) if x[0] >= steady]
            print(f"{name}:")
            print("  commit reached weston  " + lag_figures([(int(at) % 86400, int(at * 1000) % 1000)
                                                             for at, _, _ in window]))
            print("  clock read, all ticks  " + lag_figures(Report(report).ticks()))
            print("  " + damage_figures(window))
    finally:
        for c, _ in clients.values():
            c.close()


def window_commits(requests):
    """The commits on the client's first window's surface and its
    subsurfaces, each as (seconds, its damage as [(request, (x, y, w, h))],
    the attached buffer's size)."""
    surfaces, buffers, sizes, damage, out = [], {}, {}, {}, []
    for at, target, request, text in requests:
        arg = [a.strip() for a in text.split(",")]
        if request == "get_xdg_surface" and not surfaces:
            surfaces.append(arg[1])
        elif request == "get_subsurface" and arg[2] in surfaces:
            # A part of the window with pictures of its own, its watch area among them.
            surfaces.append(arg[1])
        elif request == "create_buffer":
            buffers[arg[0].split()[-1]] = (int(arg[2]), int(arg[3]))
        elif target in surfaces and request == "attach":
            sizes[target] = buffers.get(arg[0], sizes.get(target))
        elif target in surfaces and request in ("damage", "damage_buffer"):
            damage.setdefault(target, []).append((request, tuple(int(a) for a in arg)))
        elif target in surfaces and request == "commit":
            out.append((at, damage.pop(target, []), sizes.get(target)))
    return out


def damage_figures(window):
    """How much each commit damaged: its rectangles and their pixels,
    overlaps counted twice, and the largest commit's rectangles."""
    if not window:
        return "no commits"
    area = lambda d: sum(w * h for _, (_, _, w, h) in d)
    surface = sum(1 for _, d, _ in window for request, _ in d if request == "damage")
    largest = max(window, key=lambda c: area(c[1]))
    whole = sum(1 for _, d, size in window if size and area(d) >= size[0] * size[1])
    w, h = window[-1][2] or (0, 0)
    return (f"damage a commit: {spread([len(d) for _, d, _ in window], 0)} rectangles, "
            f"{spread([area(d) for _, d, _ in window], 0)} px of the {w}x{h} buffer; the whole buffer {whole} times; "
            f"{surface} rectangles by wl_surface.damage, the rest damage_buffer; the largest "
            + " ".join(f"{rw}x{rh}+{x}+{y}" for _, (x, y, rw, rh) in largest[1]))


def _plain(path):
    with open(path) as f:
        return [seconds_and_ms(line.split()[1]) for line in f.read().splitlines()]


def day(args, work):
    """Memory over a day of the clock's time in a few real minutes."""
    report = os.path.join(work, "day-report.txt")
    env = {"LD_PRELOAD": LIBFAKETIME, "FAKETIME": f"+0 x{args.day_speed}"}
    c = corvanel(args, report=report, env=env)
    try:
        time.sleep(2)
        first = smaps(c.proc.pid)
        ticks0 = len(Report(report).ticks())
        samples = []
        t0 = time.monotonic()
        while time.monotonic() - t0 < args.day_seconds:
            time.sleep(args.day_seconds / 6)
            samples.append(smaps(c.proc.pid))
        ticks = Report(report).ticks()
        print(f"\n== memory over a day: faketime x{args.day_speed}, {args.day_seconds:.0f} s ==")
        print(f"{len(ticks) - ticks0} ticks in {time.monotonic() - t0:.0f} s, "
              f"{len(set(s for s, _ in ticks))} distinct seconds of the day shown")
        print(f"RSS MB: {first.rss / MB:.1f} -> " + " ".join(f"{s.rss / MB:.1f}" for s in samples))
        print(f"PSS MB: {first.pss / MB:.1f} -> " + " ".join(f"{s.pss / MB:.1f}" for s in samples))
    finally:
        c.close()


def client_of(d, pid):
    """The client window of the process `pid`, by its _NET_WM_PID."""
    pid_atom = d.intern_atom("_NET_WM_PID")

    def search(w):
        for child in w.query_tree().children:
            prop = child.get_full_property(pid_atom, X.AnyPropertyType)
            if prop is not None and prop.value[0] == pid:
                return child
            found = search(child)
            if found is not None:
                return found
        return None

    return search(d.screen().root)


def uniform(rgb):
    return rgb == rgb[:3] * (len(rgb) // 3)


class Starter:
    """One program started again and again on a desktop of its own; each
    start keeps what its window showed from the map on, and its report in
    the desktop's tree until the desktop closes."""

    def __init__(self, name, program, env, report):
        self.name, self.program, self.env, self.report = name, program, env, report
        self.desktop = Desktop()
        self.x = self.desktop.x
        self.x.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.x.sync()
        self.runs = []

    def start(self):
        d = self.x
        tree = tempfile.mkdtemp(prefix="start-", dir=self.desktop.tmp)
        env = self.desktop.base_env(**clean_tree(tree))
        report = os.path.join(tree, "report.txt") if self.report else None
        if report:
            env["CORVANEL_TEST_REPORT"] = report
        env.update(self.env)
        while d.pending_events():
            d.next_event()
        t0 = time.monotonic()
        # No preexec_fn: Python would fork itself for it, and the copy of
        # this process's memory would count as the program's start.
        proc = subprocess.Popen([self.program], env=env, cwd=tree, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        try:
            # The window manager maps its frame once the client has mapped
            # its window: the first MapNotify on the root is it.
            while True:
                e = d.next_event()
                if e.type == X.MapNotify:
                    break
            mapped = time.monotonic()
            cpu_at_map = run_ns(proc.pid) / 1e6
            with open(f"/proc/{proc.pid}/stat") as f:
                faults_at_map = int(f.read().rpartition(")")[2].split()[7])
            # The frame's own pixels, not the screen's: the window manager
            # may move it, and the client's place inside it is found after.
            frame = e.window
            # Only the grabs that differ from the one before are kept.
            shots, grabs = [], 0
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline:
                grabs += 1
                fg = frame.get_geometry()
                data = frame.get_image(0, 0, fg.width, fg.height, X.ZPixmap, 0xFFFFFFFF).data
                if not shots or data != shots[-1][2]:
                    shots.append((time.monotonic(), fg.width, data))
            client = wait_for("the window", lambda: client_of(d, proc.pid), timeout=5, interval=0.001)
            cg = client.get_geometry()
            inside = frame.translate_coords(client, 0, 0)
            area = (inside.x, inside.y, cg.width, cg.height)
        finally:
            proc.terminate()
            proc.wait(5)
        pictures = [(at - t0, client_pixels(data, stride, area)) for at, stride, data in shots]
        content = next((at for at, rgb in pictures if not uniform(rgb)), None)
        self.runs.append({"mapped": (mapped - t0) * 1000, "cpu": cpu_at_map, "faults": faults_at_map,
                          "content": None if content is None else content * 1000,
                          "complete": None, "blank": None, "grab": 1000 / max(grabs, 1), "area": area, "pictures": pictures, "report": report})

    def judge(self, args, work):
        """For the clocks: the first frame on the screen equal to the frame
        tool's picture of a time it read, and whether the map showed one."""
        for n, run in enumerate(self.runs):
            pictures, run["pictures"] = run["pictures"], None
            if not run["report"]:
                continue
            report = Report(run["report"])
            _, _, w, h = run["area"]
            watch = (0, h - WATCH_SIDE, w, WATCH_SIDE)
            masks = [report.label_rect()]
            frames = []
            for t in sorted({r.split(".")[0] for r in report.readings()}):
                out = os.path.join(work, f"frame-{t.replace(':', '')}.bmp")
                if not os.path.exists(out):
                    frame_picture(os.path.join(args.build, "corvanel-frame"), t, (w, WATCH_SIDE), out)
                frames.append(read_picture(out))
            is_frame = lambda rgb: any(same_picture(watch_of(rgb, w, watch), f, masks) for f in frames)
            complete = next((at for at, rgb in pictures if is_frame(rgb)), None)
            run["complete"] = None if complete is None else complete * 1000
            run["blank"] = not is_frame(pictures[0][1])


def client_pixels(bgrx, stride, area):
    x, y, w, h = area
    rows = b"".join(bgrx[((y + r) * stride + x) * 4:((y + r) * stride + x + w) * 4] for r in range(h))
    return rgb_from_bgrx(rows, w, h)


def watch_of(rgb, width, watch):
    x, y, w, h = watch
    return w, h, rgb[y * width * 3:(y + h) * width * 3]


def spread(values, digits=1, sign=""):
    values = [v for v in values if v is not None]
    if not values:
        return "never"
    f = lambda v: f"{v:{sign}6.{digits}f}"
    return f"{f(statistics.median(values))} [{f(min(values))} .. {f(max(values))}]"


def starts(args, work):
    """The start of the clock, of the --compare programs and of the plain Qt
    window, in turns, each on a desktop of its own: exec to the map, to the
    first content and, for the clocks, to the first complete frame."""
    plain = "plain Qt window (corvanel-plain-window)"
    programs = [("corvanel", os.path.join(args.build, "corvanel"), dict(kv.split("=", 1) for kv in args.env), True)]
    programs += [(name, program, {**dict(kv.split("=", 1) for kv in args.env), **env}, True)
                 for name, program, env in compared(args)]
    programs.append((plain, os.path.join(args.build, "corvanel-plain-window"), {}, False))
    starters = []
    try:
        for name, program, env, report in programs:
            starters.append(Starter(name, program, env, report))
        for i in range(args.starts):
            # Each round in another order, so no program always starts right
            # after the same other one.
            for s in starters[i % len(starters):] + starters[:i % len(starters)]:
                s.start()
        for s in starters:
            s.judge(args, work)
    finally:
        for s in starters:
            s.desktop.close()
    print(f"\n== start, {args.starts} alternating starts each (ms after the spawn: median [min .. max]) ==")
    for s in starters:
        runs = s.runs
        print(f"{s.name}:")
        print(f"  mapped         {spread(r['mapped'] for r in runs)}  (its own CPU until then "
              f"{statistics.median(r['cpu'] for r in runs):.1f} ms, {statistics.median(r['faults'] for r in runs):.0f} "
              f"page faults)")
        print(f"  first content  {spread(r['content'] for r in runs)}  (a grab every "
              f"{statistics.median(r['grab'] for r in runs):.1f} ms)")
        if s.report:
            print(f"  first complete {spread(r['complete'] for r in runs)}  (goal <= 60); blank or partial at map: "
                  f"{sum(bool(r['blank']) for r in runs)} of {len(runs)}")
    floor = starters[-1]
    print("first content after the plain window's, paired by round (goal <= 10 ms):")
    for s in starters[:-1]:
        gaps = [a["content"] - b["content"] for a, b in zip(s.runs, floor.runs)
                if a["content"] is not None and b["content"] is not None]
        print(f"  {s.name:40s} {spread(gaps)}")
    for s in starters[1:-1]:
        for key, what in (("content", "first content"), ("complete", "first complete frame")):
            gaps = [a[key] - b[key] for a, b in zip(starters[0].runs, s.runs)
                    if a[key] is not None and b[key] is not None]
            print(f"corvanel against {s.name}, {what}, paired: {spread(gaps)}")


# --- instruction counts ----------------------------------------------------------

X11_PLACE, HEADLESS, SEATED = "X11 on Xvfb", "native on headless weston", "native on weston with a seat"
FLOOR, FLOOR_ON_SUBSURFACE = "plain wl_shm client", "plain wl_shm client on a subsurface"
SHOWN, GONE, NO_LABEL = "label shown", "label gone", "no label"


def count_places(args, programs):
    """What is counted, as (name, place, Label1's state in the count,
    start(client_wrap, server_wrap)). A window is activated at its map under
    openbox and on a Weston with a seat, and its label lives to the end of
    the next minute; on a headless Weston it is never activated, and the
    label goes at the first minute's end."""
    places = []
    for name, program, env in programs:
        env = {**dict(kv.split("=", 1) for kv in args.env), **env}
        x11 = lambda cw, sw, p=program, e=env: Client([*cw, p], env=e, window_name="^Corvanel$", server_wrap=sw,
                                                      timeout=180)
        on_weston = lambda seat: lambda cw, sw, p=program, e=env: WestonClient(
            [*cw, p], env=e, weston={"panel": False, "seat": seat, "wrap": sw}, title="Corvanel", timeout=180)
        places += [(name, X11_PLACE, SHOWN, x11), (name, X11_PLACE, GONE, x11), (name, HEADLESS, GONE, on_weston(False)),
                   (name, SEATED, SHOWN, on_weston(True)), (name, SEATED, GONE, on_weston(True))]
    floor_program = os.path.join(args.build, "corvanel-wayland-floor")
    for name, options in ((FLOOR, []), (FLOOR_ON_SUBSURFACE, ["--subsurface"])):
        places.append((name, HEADLESS, NO_LABEL, lambda cw, sw, o=options: WestonClient(
            [*cw, floor_program, *o], weston={"panel": False, "wrap": sw}, title="floor", timeout=180)))
    return places


class Counted:
    """A process under callgrind: `control` zeroes its count or dumps it,
    and `last` reads the newest dump's total of every thread."""

    def __init__(self, pid, out):
        self.pid, self.out = pid, out

    def control(self, command):
        # callgrind_control's own commands, sent as it sends them but without
        # its search for the process: a pair takes a tenth of a second, not half.
        return subprocess.Popen(["vgdb", f"--pid={self.pid}", "--max-invoke-ms=1", command],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def last(self):
        dumps = glob.glob(f"{self.out}.{self.pid}.*")
        if not dumps:
            raise SystemExit(f"desktop_bench: no callgrind dump of process {self.pid}")
        with open(max(dumps, key=lambda p: int(p.rsplit(".", 1)[1]))) as f:
            for line in f:
                if line.startswith("summary:"):
                    return int(line.split()[1])
        raise SystemExit(f"desktop_bench: a callgrind dump of process {self.pid} without its summary")


def callgrind(out):
    return ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}.%p"]


def at(moment):
    time.sleep(max(0.0, moment - time.time()))


# How long after a wall-clock second a count starts or ends: every tick
# of that second, and the server's repaint after it, is over by then.
AFTER_TICK = 0.3


def between_ticks(moment):
    """The first time AFTER_TICK past a wall-clock second from `moment` on:
    a window from one to the next holds whole ticks, none cut."""
    return math.ceil(moment - AFTER_TICK) + AFTER_TICK


# A minute's counts a second of one program and its server, and its twin's
# wakeups a second (every thread, and by thread) and its server's.
CountFigures = collections.namedtuple("CountFigures", "client server wakeups threads server_wakeups")


def count(args, work):
    """Callgrind's instructions a second of each clock and its display
    server, every thread, over a whole minute after a warm-up, round after
    round; and beside each the same program without valgrind, for its
    wakeups."""
    programs = [("corvanel", os.path.join(args.build, "corvanel"), {})] + compared(args)
    places = count_places(args, programs)
    samples = collections.defaultdict(list)  # (name, place, label) -> [CountFigures]
    for n in range(args.rounds):
        for key, figures in count_round(args, work, n, places).items():
            samples[key].append(figures)
    if args.keep_dumps:
        os.makedirs(args.keep_dumps, exist_ok=True)
        for path in glob.glob(os.path.join(work, "count-*")):
            shutil.move(path, os.path.join(args.keep_dumps, os.path.basename(path)))
    count_table(args, samples, [name for name, _, _ in programs])


def count_round(args, work, n, places):
    """Every place counted over the same minute, so each hand lies where it
    does for all: those with Label1 gone start first, those with it shown in
    the minute their label goes (theirs lives to the end of the next), and the
    minute counted is the first after every start and warm-up:
    {(name, place, label): CountFigures}."""
    pending = {}
    # The pool's threads outlive the round: each started process is told to
    # end when the thread that started it ends.
    with concurrent.futures.ThreadPoolExecutor(2 * len(places)) as pool:
        def start(label_shown):
            for name, place, label, begin in places:
                if (label == SHOWN) == label_shown:
                    out = os.path.join(work, "count-" + "".join(
                        c if c.isalnum() else "-" for c in f"{n + 1} {name} {place} {label}"))
                    pending[(name, place, label)] = (
                        pool.submit(begin, callgrind(out + "-client"), callgrind(out + "-server")),
                        pool.submit(begin, (), ()), out)

        def started():
            return {key: (counted.result(), native.result(), out) for key, (counted, native, out) in pending.items()}

        try:
            start(False)
            started()
            # Activated in this minute at the latest, an early window's label goes at the end of the next.
            gone = time.time() // 60 * 60 + 120
            at(gone + 0.5)
            start(True)
            runs = started()
            window = between_ticks(max(time.time() + args.count_warmup, gone + 1))
            if window + 60 + len(runs) // 2 >= gone + 120:
                print(f"round {n + 1}: the start and the warm-up took until {window - gone:.0f} s into the label's "
                      "minute: the counts with the label shown hold its end")
            return count_minute(runs, window)
        finally:
            for counted, native, _ in pending.values():
                for f in (counted, native):
                    if f.exception() is None:
                        f.result().close()


def count_minute(runs, start):
    """A whole minute of counts, each program's and its server's over a
    minute of their own, two pairs a second from `start` on (a dozen pairs
    are not all zeroed between two ticks), with the twin's wakeups over the
    same minute."""
    keys = list(runs)
    seconds = [(start + i // 2, keys[i:i + 2]) for i in range(0, len(keys), 2)]
    counted = {key: (Counted(c.proc.pid, out + "-client"), Counted(c.servers[0], out + "-server"))
               for key, (c, _, out) in runs.items()}
    for key, (c, native, _) in runs.items():
        for proc in (c.proc, native.proc):
            if proc.poll() is not None:
                raise SystemExit(f"desktop_bench: {', '.join(key)} ended with status {proc.returncode}")

    def control(group, command, moment):
        """`command` for every process of `group` at once, at `moment`."""
        at(moment)
        procs = [c.control(command) for key in group for c in counted[key]]
        if any(p.wait(120) != 0 for p in procs):
            raise SystemExit(f"desktop_bench: callgrind's {command} failed")
        if time.time() > math.floor(moment) + 1:
            print(f"callgrind's {command} of {'; '.join(', '.join(key) for key in group)} came after the next tick: "
                  "their counts may hold a tick more or less than their servers'")

    before = {}
    for moment, group in seconds:
        at(moment)
        before.update({key: (Usage(runs[key][1].proc.pid), Usage(runs[key][1].servers[0])) for key in group})
        control(group, "zero", moment)
    out = {}
    for moment, group in seconds:
        control(group, "dump", moment + 60)
        for key in group:
            native = runs[key][1]
            client, server = Usage(native.proc.pid, before[key][0]), Usage(native.servers[0], before[key][1])
            counted_client, counted_server = counted[key]
            out[key] = CountFigures(counted_client.last() / 60, counted_server.last() / 60,
                                    sum(client.switches.values()) / 60,
                                    {t: v / 60 for t, v in client.switches.items() if v},
                                    sum(server.switches.values()) / 60)
    return out


def thousands(values, sign=""):
    values = list(values)
    if not values:
        return "never"
    return f"{statistics.median(values):{sign}9,.0f} [{min(values):{sign},.0f} .. {max(values):{sign},.0f}]"


def count_table(args, samples, names):
    """The counts' medians and spreads, the wakeups by thread, and the goals."""
    print(f"\n== callgrind's instructions a second (Ir, every thread of the client and of its display server), "
          f"{args.rounds} rounds of a whole minute, each at least {args.count_warmup:.0f} s after the window was up, "
          "and each program's wakeups a second as it runs without valgrind: median [min .. max] ==")
    width = max(len(", ".join(k)) for k in samples)
    print(f"  {'':{width}s} {'client':>28s} {'server':>28s} {'total':>28s}")
    for key, figures in samples.items():
        print(f"  {', '.join(key):{width}s} {thousands(f.client for f in figures):>28s} "
              f"{thousands(f.server for f in figures):>28s} {thousands(f.client + f.server for f in figures):>28s}")
    print("wakeups a second (the client's by thread; its server's):")
    for key, figures in samples.items():
        threads = {t for f in figures for t in f.threads}
        by = sorted(((statistics.median(f.threads.get(t, 0) for f in figures), t) for t in threads), reverse=True)
        print(f"  {', '.join(key):{width}s} {spread([f.wakeups for f in figures], 2)}  ("
              + ", ".join(f"{t} {v:.2f}" for v, t in by if v >= 0.01)
              + f"); server {spread([f.server_wakeups for f in figures], 2)}")
    paired = lambda a, b, value: [value(x, y) for x, y in zip(samples.get(a, []), samples.get(b, []))]
    floor, floor_on_subsurface = (FLOOR, HEADLESS, NO_LABEL), (FLOOR_ON_SUBSURFACE, HEADLESS, NO_LABEL)
    print("goals, paired by round (printed, not asserted):")
    for name in names:
        headless = (name, HEADLESS, GONE)
        print(f"  {name}:")
        for native, x11 in ((headless, (name, X11_PLACE, GONE)), ((name, SEATED, SHOWN), (name, X11_PLACE, SHOWN))):
            print(f"    client, {native[1]} / X11, {native[2]}: "
                  f"{spread(paired(native, x11, lambda a, b: a.client / b.client), 2)}  (goal <= 1.2)")
        print(f"    weston for the clock / for the plain client: "
              f"{spread(paired(headless, floor, lambda a, b: a.server / b.server), 2)}  (goal <= 1.2); "
              f"for the clock {thousands(f.server for f in samples.get(headless, []))}  (goal <= 45,000)")
        print(f"    weston for the clock / for the plain client on a subsurface: "
              f"{spread(paired(headless, floor_on_subsurface, lambda a, b: a.server / b.server), 2)}")
        for place in (X11_PLACE, SEATED):
            shown, gone = (name, place, SHOWN), (name, place, GONE)
            print(f"    label shown - gone, {place}: client "
                  f"{thousands(paired(shown, gone, lambda a, b: a.client - b.client), '+')}, server "
                  f"{thousands(paired(shown, gone, lambda a, b: a.server - b.server), '+')}  (goal: its own pixels only)")
    for name in names[1:]:
        print(f"  {name} - corvanel, paired:")
        for key in (k for k in samples if k[0] == "corvanel"):
            other = (name, *key[1:])
            print(f"    {', '.join(key[1:]):{width - 10}s} client "
                  f"{thousands(paired(other, key, lambda a, b: a.client - b.client), '+')}  server "
                  f"{thousands(paired(other, key, lambda a, b: a.server - b.server), '+')}")


def main():
    args = parse()
    for tool in ("corvanel", "corvanel-frame", "corvanel-plain-timer", "corvanel-plain-window", "corvanel-wayland-floor"):
        if not os.access(os.path.join(args.build, tool), os.X_OK):
            raise SystemExit(f"desktop_bench: {args.build}/{tool}: not built")
    work = tempfile.mkdtemp(prefix="corvanel-desktop-bench-")
    try:
        if args.only & {"cpu", "memory", "lag"}:
            cpu_memory_lag(args, work)
        if "day" in args.only:
            day(args, work)
        if "start" in args.only:
            starts(args, work)
        if "floor" in args.only:
            floor(args, work)
        if "wayland" in args.only:
            wayland(args, work)
        if "count" in args.only:
            count(args, work)
    finally:
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
