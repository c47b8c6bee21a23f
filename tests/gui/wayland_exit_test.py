"""The clock ends whenever it is asked, its start included: starts and ends
of the real clock on two Weston seats (harness/ending.py), each ended
0.3-3.5 s after the spawn by its close button, SIGTERM or SIGINT in turn,
beside four busy loops a core. Every run ends with status 0 within
EXIT_BOUND and writes nothing. The clocks, their Westons and the busy loops
are held to two cores, so the load falls on the clock and not on the tests
that run beside this one. bench/exit_loop.py is the same loop at length."""

import collections
import os
import random
import threading
import unittest

from desktop_harness import EXIT_BOUND
from ending import WAYS, BusyLoops, end_once
import guilib
from waylandlib import main
from weston import Weston

RUNS = 30
SEATS = 2
CORES = 2
BUSY_A_CORE = 4


class WaylandExitTest(unittest.TestCase):
    def test_every_end_is_status_0_at_once_and_silent(self):
        allowed = sorted(os.sched_getaffinity(0))
        os.sched_setaffinity(0, allowed[-CORES:])
        self.addCleanup(os.sched_setaffinity, 0, allowed)
        busy = BusyLoops(BUSY_A_CORE * len(allowed[-CORES:]))
        self.addCleanup(busy.close)
        seed = random.randrange(1 << 32)
        endings, errors = [], []

        def seat(number):
            rng = random.Random(seed + number)
            try:
                weston = Weston(seat=True)
                try:
                    for run in range(number, RUNS, SEATS):
                        endings.append(end_once(weston, guilib.ARGS.clock, WAYS[run % len(WAYS)],
                                                rng.uniform(0.3, 3.5), EXIT_BOUND))
                finally:
                    weston.close()
            except BaseException as e:
                errors.append(f"seat {number}: {e!r}")

        seats = [threading.Thread(target=seat, args=(n,)) for n in range(SEATS)]
        for t in seats:
            t.start()
        for t in seats:
            t.join()
        self.assertEqual(errors, [])
        self.assertEqual(len(endings), RUNS)
        bad = [f"{e.way} at {e.moment:.2f} s (asked at {e.asked:.2f} s, {e.phase}): status {e.status} "
               f"after {e.took:.2f} s, output {e.output!r}" + (f", threads in {e.waits}" if e.waits else "")
               for e in endings if e.status != 0 or e.output]
        self.assertEqual(bad, [], f"seed {seed}")
        phases = collections.Counter(e.phase for e in endings)
        print(f"{RUNS} ends, asked while {dict(phases)}; slowest {max(e.took for e in endings):.2f} s")


if __name__ == "__main__":
    main()
