"""The clock's end, many times over, on a loaded machine: starts and ends
of the real clock on Weston seats (harness/ending.py), each ended at a
random moment 0.3-3.5 s after the spawn by its window's close button, by
SIGTERM or by SIGINT in turn, beside busy loops (four a core by default)
on the cores the loop may use. A close is clicked at its moment or as soon
as Weston shows the window, whichever is later.

  /usr/bin/python3 bench/exit_loop.py [--build DIR | --program PATH]
      [--runs N] [--seats N] [--busy N] [--cpus LIST] [--bound S]
      [--earliest S] [--latest S] [--seed N] [--stacks]

--cpus pins the loop, its Westons, their X servers, the clocks and the busy
loops to those cores ("4-7", "0,2"). A run that has not ended --bound
seconds after it was asked is a hang: where its threads wait is printed
(with --stacks, gdb's backtraces too) and it is killed.

Goal: every run ends with status 0 within a second, writing nothing; none
hangs.
"""

import argparse
import collections
import os
import random
import statistics
import subprocess
import sys
import threading
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from desktop_harness import EXIT_BOUND
from ending import WAYS, BusyLoops, end_once
from weston import Weston, missing


def cpu_list(text):
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def parse():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--program", help="the clock to run; BUILD/corvanel unless given")
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--seats", type=int, default=3)
    parser.add_argument("--busy", type=int, help="busy loops; four for each core of --cpus unless given")
    parser.add_argument("--cpus", type=cpu_list, help="the cores to run on; those this process may use unless given")
    parser.add_argument("--bound", type=float, default=EXIT_BOUND)
    parser.add_argument("--earliest", type=float, default=0.3)
    parser.add_argument("--latest", type=float, default=3.5)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--stacks", action="store_true", help="gdb's backtraces of a hung clock")
    args = parser.parse_args()
    args.program = os.path.abspath(args.program or os.path.join(args.build, "corvanel"))
    if not os.access(args.program, os.X_OK):
        parser.error(f"{args.program}: not built")
    if args.cpus is not None:
        os.sched_setaffinity(0, args.cpus)
    args.cpus = sorted(os.sched_getaffinity(0))
    if args.busy is None:
        args.busy = 4 * len(args.cpus)
    if args.seed is None:
        args.seed = random.randrange(1 << 32)
    return args


def stacks(pid):
    result = subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "thread apply all bt"], capture_output=True,
                            text=True, timeout=120)
    return "\n".join(line for line in result.stdout.splitlines() if line.startswith(("Thread ", "#")))


class Loop:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.next_run = 0
        self.endings = []
        self.failures = []

    def take(self):
        with self.lock:
            if self.next_run >= self.args.runs or self.failures:
                return None
            self.next_run += 1
            return self.next_run - 1

    def seat(self, number):
        args = self.args
        rng = random.Random(args.seed + number)
        weston = None
        try:
            weston = Weston(seat=True)
            self.runs(weston, rng)
        except BaseException:
            with self.lock:
                self.failures.append(f"seat {number}: {traceback.format_exc()}")
        finally:
            if weston is not None:
                weston.close()

    def runs(self, weston, rng):
        args = self.args
        while (run := self.take()) is not None:
            way = WAYS[run % len(WAYS)]
            moment = rng.uniform(args.earliest, args.latest)
            ending = end_once(weston, args.program, way, moment, args.bound, on_hang=self.on_hang)
            with self.lock:
                self.endings.append(ending)
                if ending.status != 0 or ending.output or ending.took > 1:
                    print(f"run {run} ({way} at {moment:.2f} s, asked at {ending.asked:.2f} s, "
                          f"{ending.phase}): status {ending.status}, {ending.took:.2f} s, "
                          f"output {ending.output[:300]!r}"
                          + (f"; threads: {ending.waits}; window still shown: {ending.shown}"
                             if ending.status is None else ""), flush=True)
                if len(self.endings) % 100 == 0:
                    print(f"... {len(self.endings)} runs", file=sys.stderr, flush=True)

    def on_hang(self, pid):
        if self.args.stacks:
            print(f"hung clock {pid}:\n{stacks(pid)}", flush=True)


def figures(values):
    ms = sorted(v * 1000 for v in values)
    if not ms:
        return "none"
    p = lambda q: ms[min(len(ms) - 1, int(q * len(ms)))]
    return (f"median {statistics.median(ms):.0f} ms, p90 {p(0.9):.0f}, p99 {p(0.99):.0f}, max {ms[-1]:.0f} "
            f"(min {ms[0]:.0f})")


def summary(args, endings, seconds):
    print(f"\n== {len(endings)} runs in {seconds:.0f} s: {args.seats} seats, {args.busy} busy loops on cores "
          f"{','.join(map(str, args.cpus))} of {os.cpu_count()}, moments {args.earliest}-{args.latest} s, "
          f"bound {args.bound} s, seed {args.seed} ==")
    for way in WAYS + ("all",):
        runs = [e for e in endings if way in (e.way, "all")]
        if not runs:
            continue
        statuses = collections.Counter("hang" if e.status is None else e.status for e in runs)
        print(f"{way}: {len(runs)} runs; statuses {dict(sorted(statuses.items(), key=str))}; "
              f"hangs {statuses['hang']}; wrote something {sum(bool(e.output) for e in runs)}; "
              f"over 1 s {sum(e.took > 1 for e in runs if e.status is not None)}")
        print(f"  exit time (ask to end, hangs left out): {figures(e.took for e in runs if e.status is not None)}")
        phases = collections.Counter(e.phase for e in runs)
        print(f"  asked while {dict(phases)}")
        if way == "close":
            late = [e.late for e in runs if e.late > 0]
            print(f"  not yet shown at its moment, clicked once shown: {len(late)}, shown after {figures(late)}")
            print(f"  the click's delay after its moment: {figures(e.asked - e.moment for e in runs)}")
    print(f"load average at the end: {' '.join(open('/proc/loadavg').read().split()[:3])}")


def main():
    args = parse()
    reason = missing()
    if reason:
        raise SystemExit(f"exit_loop: {reason}")
    print(f"the clock: {args.program}; load average at the start: "
          f"{' '.join(open('/proc/loadavg').read().split()[:3])}", flush=True)
    loop = Loop(args)
    busy = BusyLoops(args.busy)
    started = time.monotonic()
    try:
        seats = [threading.Thread(target=loop.seat, args=(n,)) for n in range(args.seats)]
        for seat in seats:
            seat.start()
        for seat in seats:
            seat.join()
    finally:
        busy.close()
    summary(args, loop.endings, time.monotonic() - started)
    for failure in loop.failures:
        print(f"failed: {failure}")
    bad = [e for e in loop.endings if e.status != 0 or e.output]
    sys.exit(1 if bad or loop.failures else 0)


if __name__ == "__main__":
    main()
