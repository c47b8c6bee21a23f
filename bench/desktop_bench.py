"""The clock on a desktop, measured beside xclock: CPU and wakeups, memory
(after start and after a day of ticks), start to first complete frame, and
the tick's lag after the wall-clock second beside a plain Qt timer.

Every clock runs on an Xvfb of its own with openbox (the window tests'
desktop, tests/desktop/desktop_harness.py), so each X server's time is that
clock's alone. Figures come from /proc: the scheduler's run time of every
thread (task/*/schedstat), voluntary context switches (task/*/status) and
smaps_rollup.

  PYTHONPATH=tests/desktop /usr/bin/python3 bench/desktop_bench.py [--build DIR]
      [--only cpu,memory,day,start,lag] [--maps]

The clock turns the MIT-SHM upload off itself; the row with
QT_XCB_NO_MITSHM=1 set from outside shows it stays off. --compare runs an
older build, or this one under other settings, in the same minute.
PSS depends on who else maps the same libraries; RSS is the steady figure.

Goals: CPU of clock + server at most 1.0 x xclock's; one wakeup a second;
RSS at most 30 MB and flat over a day; start to first complete frame at
most 60 ms median, never blank at map; tick lag p99 at most 10 ms with no
second skipped or repeated.
"""

import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from desktop_harness import (LIBFAKETIME, WATCH_SIDE, Desktop, Report, clean_tree, die_with_parent,
                                 seconds_and_ms, wait_for)
except ImportError as e:
    sys.exit(f"desktop_bench: {e}: run it with PYTHONPATH=tests/desktop")
from Xlib import X, display as xdisplay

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
    p.add_argument("--day-speed", type=int, default=720)
    p.add_argument("--day-seconds", type=float, default=120)
    p.add_argument("--maps", action="store_true", help="memory by mapping after start")
    p.add_argument("--env", action="append", default=[], help="NAME=VALUE for every corvanel started")
    p.add_argument("--compare", action="append", default=[],
                   help="[NAME=VALUE,...@]PROGRAM: another corvanel (a build folder or program before a change, or "
                        "this one, with nothing after the @, under other settings) for the CPU and memory rows")
    args = p.parse_args()
    args.build = os.path.abspath(args.build)
    args.only = set(args.only.split(","))
    return args


# --- /proc -------------------------------------------------------------------


def tasks(pid):
    return glob.glob(f"/proc/{pid}/task/*")


def run_ns(pid):
    """Nanoseconds on a CPU, summed over the process's live threads."""
    total = 0
    for t in tasks(pid):
        try:
            with open(t + "/schedstat") as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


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


def rollup(pid):
    """Rss and Pss in bytes."""
    out = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("Rss", "Pss", "Private_Dirty", "Anonymous"):
                out[key] = int(rest.split()[0]) * 1024
    return out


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
    """A program on a desktop of its own, in an empty home."""

    def __init__(self, argv, env=None, window_name=None, report=None):
        self.desktop = Desktop()
        self.tree = tempfile.mkdtemp(prefix="client-", dir=self.desktop.tmp)
        full = self.desktop.base_env(**clean_tree(self.tree))
        if report:
            full["CORVANEL_TEST_REPORT"] = report
        full.update(env or {})
        self.proc = subprocess.Popen(argv, env=full, cwd=self.tree, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.desktop.procs.append(self.proc)
        if window_name:
            wait_for(f"{argv[0]}'s window", lambda: self.desktop.windows(self.proc.pid, window_name))

    @property
    def server(self):
        return self.desktop.xvfb.pid

    def close(self):
        self.desktop.close()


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


def corvanel(args, report=None, env=None, program=None):
    full = dict(kv.split("=", 1) for kv in args.env)
    full.update(env or {})
    return Client([program or os.path.join(args.build, "corvanel")], env=full, window_name="^Corvanel$",
                  report=report)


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
    want_lag = "lag" in args.only
    report = os.path.join(work, "cpu-report.txt")
    plain_report = os.path.join(work, "plain-report.txt")
    clients = {}
    try:
        # The clock as a user runs it; the tick report for the lag row costs a
        # file write a tick, so it goes to a clock of its own.
        clients["corvanel"] = corvanel(args)
        clients["corvanel, no MIT-SHM"] = corvanel(args, env={"QT_XCB_NO_MITSHM": "1"})
        if want_lag:
            clients["corvanel, writing a report"] = corvanel(args, report=report)
        for name, program, env in compared(args):
            clients[name] = corvanel(args, env=env, program=program)
        clients["xclock"] = Client(["xclock", "-analog", "-update", "1"], window_name="^xclock$")
        # The toolkit's own floor: a window with a menu bar and a label that
        # draws nothing and never wakes.
        clients["plain Qt window"] = Client([os.path.join(args.build, "corvanel-plain-window")],
                                            window_name="^plain$")
        # And the same window waking as the clock does, to do nothing.
        clients["plain Qt window, empty tick"] = Client([os.path.join(args.build, "corvanel-plain-window"), "--tick"],
                                                        window_name="^plain$")
        plain = None
        if want_lag:
            plain = subprocess.Popen([os.path.join(args.build, "corvanel-plain-timer"), plain_report],
                                     preexec_fn=die_with_parent)
        started = time.monotonic()
        time.sleep(args.warmup)
        if "memory" in args.only:
            print("\n== memory after start (smaps_rollup) ==")
            for name, c in clients.items():
                r = rollup(c.proc.pid)
                print(f"{name:28s} RSS {r['Rss'] / MB:6.1f} MB  PSS {r['Pss'] / MB:6.1f} MB  "
                      f"anonymous {r['Anonymous'] / MB:5.1f} MB")
            if args.maps:
                print("\ncorvanel by mapping (PSS, RSS), the largest:")
                for name, (rss, pss) in maps(clients["corvanel"].proc.pid)[:25]:
                    print(f"  {pss / MB:6.2f} {rss / MB:6.2f}  {name}")
        before = {n: (run_ns(c.proc.pid), run_ns(c.server), switches(c.proc.pid), switches(c.server))
                  for n, c in clients.items()}
        plain_before = (run_ns(plain.pid), switches(plain.pid)) if plain else None
        t0 = time.monotonic()
        if "cpu" in args.only:
            time.sleep(args.seconds)
            span = time.monotonic() - t0
            after = {n: (run_ns(c.proc.pid), run_ns(c.server), switches(c.proc.pid), switches(c.server))
                     for n, c in clients.items()}
            print(f"\n== CPU over {span:.0f} s after {args.warmup:.0f} s (ms of CPU a minute) ==")
            rows = {}
            for n in clients:
                b, a = before[n], after[n]
                client = (a[0] - b[0]) / 1e6 * 60 / span
                server = (a[1] - b[1]) / 1e6 * 60 / span
                wake = {k: (v - b[2].get(k, 0)) / span for k, v in a[2].items()}
                server_wake = sum(a[3].values()) - sum(b[3].values())
                rows[n] = (client, server)
                threads = ", ".join(f"{k} {v:.2f}" for k, v in sorted(wake.items(), key=lambda kv: -kv[1]) if v)
                print(f"{n:28s} client {client:7.1f}  server {server:7.1f}  both {client + server:7.1f}   "
                      f"client wakeups/s {sum(wake.values()):.2f} ({threads}); server {server_wake / span:.2f}")
            if plain:
                # What a Qt process pays for waking once a second and doing nothing.
                ns, sw = run_ns(plain.pid), switches(plain.pid)
                print(f"{'plain 1000 ms QTimer':28s} client {(ns - plain_before[0]) / 1e6 * 60 / span:7.1f}  "
                      f"(no window, no X)   wakeups/s "
                      f"{(sum(sw.values()) - sum(plain_before[1].values())) / span:.2f}")
            xc, xs = rows["xclock"]
            for n in (n for n in rows if n.startswith("corvanel")):
                c, s = rows[n]
                print(f"{n} / xclock: client {c / xc:.2f} x, client+server {(c + s) / (xc + xs):.2f} x "
                      f"(goal <= 1.0 x)")
        if want_lag:
            remaining = args.lag_seconds - (time.monotonic() - started)
            if remaining > 0:
                time.sleep(remaining)
            plain.terminate()
            plain.wait()
            print(f"\n== tick lag after the wall-clock second over {args.lag_seconds:.0f} s ==")
            print("corvanel              " + lag_figures(Report(report).ticks()))
            # The plain timer has no creation reading to leave out.
            print("plain 1000 ms QTimer  " + lag_figures(_plain(plain_report)))
    finally:
        for c in clients.values():
            c.close()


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
        first = rollup(c.proc.pid)
        ticks0 = len(Report(report).ticks())
        samples = []
        t0 = time.monotonic()
        while time.monotonic() - t0 < args.day_seconds:
            time.sleep(args.day_seconds / 6)
            samples.append(rollup(c.proc.pid))
        ticks = Report(report).ticks()
        print(f"\n== memory over a day: faketime x{args.day_speed}, {args.day_seconds:.0f} s ==")
        print(f"{len(ticks) - ticks0} ticks in {time.monotonic() - t0:.0f} s, "
              f"{len(set(s for s, _ in ticks))} distinct seconds of the day shown")
        print(f"RSS MB: {first['Rss'] / MB:.1f} -> " + " ".join(f"{s['Rss'] / MB:.1f}" for s in samples))
        print(f"PSS MB: {first['Pss'] / MB:.1f} -> " + " ".join(f"{s['Pss'] / MB:.1f}" for s in samples))
    finally:
        c.close()


def watch_area(d, pid):
    """The clock's client window, found by its process, and the watch
    area's place on the screen (x, y, width, height)."""
    root = d.screen().root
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

    client = search(root)
    if client is None:
        return None
    g = client.get_geometry()
    at = root.translate_coords(client, 0, 0)
    menu = g.height - WATCH_SIDE
    return client, (at.x, at.y + menu, g.width, WATCH_SIDE)


def grab(root, area):
    x, y, w, h = area
    return root.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF).data


def same_picture(bgrx, rgb, width, mask):
    """Whether a 32-bit BGRX grab equals an RGB picture outside `mask`."""
    mx, my, mw, mh = mask
    height = len(rgb) // (width * 3)
    for y in range(height):
        a = bgrx[y * width * 4:(y + 1) * width * 4]
        e = rgb[y * width * 3:(y + 1) * width * 3]
        row = bytearray(width * 3)
        row[0::3], row[1::3], row[2::3] = a[2::4], a[1::4], a[0::4]
        if my <= y < my + mh:
            row[mx * 3:(mx + mw) * 3] = e[mx * 3:(mx + mw) * 3]
        if row != e:
            return False
    return True


def starts(args, work):
    """Exec to the first complete frame on the screen, and what the window
    shows at the moment it is mapped."""
    desktop = Desktop()
    d = xdisplay.Display(desktop.display)
    root = d.screen().root
    root.change_attributes(event_mask=X.SubstructureNotifyMask)
    frame_tool = os.path.join(args.build, "corvanel-frame")
    results = []
    try:
        for i in range(args.starts):
            report = os.path.join(work, f"start-{i}.txt")
            tree = tempfile.mkdtemp(prefix="start-", dir=desktop.tmp)
            env = desktop.base_env(**clean_tree(tree), CORVANEL_TEST_REPORT=report)
            env.update(dict(kv.split("=", 1) for kv in args.env))
            while d.pending_events():
                d.next_event()
            t0 = time.monotonic()
            # No preexec_fn: Python would fork itself for it, and the copy of
            # this process's memory would count as the clock's start.
            proc = subprocess.Popen([os.path.join(args.build, "corvanel")], env=env, cwd=tree,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            mapped = None
            shots = []
            try:
                # The window manager maps its frame once the client has
                # mapped its window: the first MapNotify on the root is it.
                while mapped is None:
                    e = d.next_event()
                    if e.type == X.MapNotify:
                        mapped = time.monotonic()
                        cpu_at_map = run_ns(proc.pid) / 1e6
                        with open(f"/proc/{proc.pid}/stat") as f:
                            faults_at_map = int(f.read().rpartition(")")[2].split()[7])
                        # The frame's rectangle alone: a grab of the whole
                        # screen takes longer than the start itself.
                        fg = e.window.get_geometry()
                        whole = root.get_image(fg.x, fg.y, fg.width, fg.height, X.ZPixmap, 0xFFFFFFFF).data
                        shot_at = time.monotonic()
                found = wait_for("the clock's window", lambda: watch_area(d, proc.pid), timeout=5,
                                        interval=0.001)
                client, area = found
                x, y, w, h = area
                # The watch area's place inside the frame, which the window
                # manager may have moved since the map.
                inside = e.window.translate_coords(client, 0, 0)
                ox, oy, stride = inside.x, inside.y + client.get_geometry().height - h, fg.width * 4
                at_map = b"".join(whole[(oy + r) * stride + ox * 4:(oy + r) * stride + (ox + w) * 4] for r in range(h))
                shots.append((shot_at, at_map))
                deadline = time.monotonic() + 1.0
                while time.monotonic() < deadline:
                    shots.append((time.monotonic(), grab(root, area)))
            finally:
                proc.terminate()
                proc.wait(5)
            reported = Report(report)
            mask = reported.label_rect()
            times = sorted({r.split(".")[0] for r in reported.readings()})
            pictures = []
            for t in times:
                out = os.path.join(work, f"start-{i}-{t.replace(':', '')}.bmp")
                subprocess.run([frame_tool, "--time", t, "--size", f"{w}x{h}", "--out", out], check=True)
                pictures.append(subprocess.run(["convert", out, "-depth", "8", "rgb:-"], capture_output=True,
                                               check=True).stdout)
            first = next((at for at, data in shots if any(same_picture(data, p, w, mask) for p in pictures)), None)
            blank = not any(same_picture(shots[0][1], p, w, mask) for p in pictures)
            results.append(((mapped - t0) * 1000, (shot_at - t0) * 1000,
                            None if first is None else (first - t0) * 1000, blank, cpu_at_map, faults_at_map))
        floors = []
        for i in range(args.starts):
            tree = tempfile.mkdtemp(prefix="floor-", dir=desktop.tmp)
            env = desktop.base_env(**clean_tree(tree))
            while d.pending_events():
                d.next_event()
            t0 = time.monotonic()
            proc = subprocess.Popen([os.path.join(args.build, "corvanel-plain-window")], env=env, cwd=tree,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                while True:
                    e = d.next_event()
                    if e.type == X.MapNotify:
                        break
                mapped = time.monotonic()
                cpu_at_map = run_ns(proc.pid) / 1e6
                # Its first paint: the first change of what the frame shows
                # after the map (Qt sends the whole window at once).
                fg = e.window.get_geometry()
                at_map = root.get_image(fg.x, fg.y, fg.width, fg.height, X.ZPixmap, 0xFFFFFFFF).data
                painted = None
                deadline = time.monotonic() + 1.0
                while painted is None and time.monotonic() < deadline:
                    if root.get_image(fg.x, fg.y, fg.width, fg.height, X.ZPixmap, 0xFFFFFFFF).data != at_map:
                        painted = time.monotonic()
                floors.append(((mapped - t0) * 1000, cpu_at_map,
                               None if painted is None else (painted - t0) * 1000))
            finally:
                proc.terminate()
                proc.wait(5)
    finally:
        d.close()
        desktop.close()
    print(f"\n== start to first complete frame, {len(results)} starts (ms after the spawn) ==")
    for m, s, f, blank, cpu, faults in results:
        print(f"  mapped {m:6.1f} (its own CPU until then {cpu:5.1f}, {faults} page faults)  at-map shot {s:6.1f} "
              f"{'BLANK/partial' if blank else 'complete'}  first complete {'never' if f is None else f'{f:6.1f}'}")
    firsts = [r[2] for r in results if r[2] is not None]
    print(f"median mapped {statistics.median(r[0] for r in results):.1f} ms, first complete frame "
          f"{statistics.median(firsts) if firsts else float('nan'):.1f} ms (goal <= 60); "
          f"blank or partial at map: {sum(r[3] for r in results)} of {len(results)}; the clock's own CPU "
          f"until mapped, median {statistics.median(r[4] for r in results):.1f} ms (what a busy machine "
          f"does not stretch)")
    paints = [f[2] for f in floors if f[2] is not None]
    print(f"a plain Qt Widgets window with a menu bar (corvanel-plain-window), {len(floors)} starts: median mapped "
          f"{statistics.median(f[0] for f in floors):.1f} ms, its CPU until then "
          f"{statistics.median(f[1] for f in floors):.1f} ms, first painted "
          f"{statistics.median(paints) if paints else float('nan'):.1f} ms: the toolkit's own floor")


def main():
    args = parse()
    for tool in ("corvanel", "corvanel-frame", "corvanel-plain-timer", "corvanel-plain-window"):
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
    finally:
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
