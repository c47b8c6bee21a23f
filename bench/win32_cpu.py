#!/usr/bin/env python3
"""CPU use of Corvanel.exe under Wine, side by side with win32-baseline.exe
(a plain Win32 program that repaints a 320 x 320 DIB every 1000 ms) and the
same reading the local time at each repaint, as a clock must, all running
at once on one desktop (harness/desktop_harness.py) for the same minute.
Prints each program's CPU time per minute, from the scheduler's count of
time on a CPU (/proc/PID/task/*/schedstat, every thread), that of the
prefix's wineserver, which they share, and the clock's against the other two.

    /usr/bin/python3 bench/win32_cpu.py [64|32] [SECONDS]

Needs the Windows build: cmake --preset win64 && cmake --build --preset win64
"""

import argparse
import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from desktop_harness import Desktop, die_with_parent, run_ns
from wine_prefixes import WINE_LOADERS, prepare_prefix, run_wineserver, wine_env

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Name as printed, program, its command line.
PROGRAMS = (("Corvanel.exe", "Corvanel.exe", []), ("win32-baseline.exe", "win32-baseline.exe", []),
            ("  reading the clock", "win32-baseline.exe", ["--clock"]))


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("bits", nargs="?", type=int, choices=(64, 32), default=64)
    p.add_argument("seconds", nargs="?", type=float, default=60.0, help="the measured window (default 60)")
    args = p.parse_args()
    if args.seconds <= 0:
        p.error(f"seconds: {args.seconds:g}, expected more than 0")
    return args


def fail(text):
    print(f"win32_cpu: {text}", file=sys.stderr)
    sys.exit(1)


def prefix_server(prefix):
    """The prefix's wineserver: it works in a directory named after the
    prefix's device and inode, and other prefixes' servers may be running."""
    st = os.stat(prefix)
    directory = "/server-%x-%x" % (st.st_dev, st.st_ino)
    for proc in glob.glob("/proc/[0-9]*"):
        try:
            with open(proc + "/comm") as f:
                if f.read().startswith("wineserver") and os.readlink(proc + "/cwd").endswith(directory):
                    return int(os.path.basename(proc))
        except OSError:
            continue
    return None


def per_minute(ns, seconds):
    ms = ns / 1e6 * 60 / seconds
    return f"{ms:8.1f} ms CPU per minute ({ms / 600:.3f} % of one core)"


def main():
    args = parse()
    build = os.path.join(SOURCE, f"build-win{args.bits}")
    loader = WINE_LOADERS[args.bits]
    for exe in {exe for _, exe, _ in PROGRAMS}:
        if not os.path.isfile(os.path.join(build, exe)):
            fail(f"{build}/{exe} is missing: cmake --preset win{args.bits} && cmake --build --preset win{args.bits}")
    try:
        subprocess.run([loader, "--version"], capture_output=True, timeout=60, check=True)
    except (OSError, subprocess.SubprocessError):
        fail(f"{loader} cannot run on this machine")

    work = os.environ.get("CORVANEL_BENCH_DIR", "/tmp/corvanel-win32-cpu")
    os.makedirs(work, exist_ok=True)
    desktop = Desktop(1024, 768)
    env = wine_env(desktop.base_env(HOME=work), os.path.join(work, f"wineprefix-win{args.bits}"), args.bits)
    try:
        prepare_prefix(loader, env, "win32_cpu")
        # Wine's loader keeps its PID as it turns into the program.
        procs = [subprocess.Popen([loader, os.path.join(build, exe)] + args, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, preexec_fn=die_with_parent) for _, exe, args in PROGRAMS]
        desktop.procs += procs
        time.sleep(8)  # start-up is not what is measured
        pids = {name: p.pid for (name, _, _), p in zip(PROGRAMS, procs)}
        server = prefix_server(env["WINEPREFIX"])
        if server is not None:
            pids["wineserver (shared)"] = server
        before = {name: run_ns(pid) for name, pid in pids.items()}
        time.sleep(args.seconds)
        used = {name: run_ns(pid) - before[name] for name, pid in pids.items()}
        for (name, _, _), p in zip(PROGRAMS, procs):
            if p.poll() is not None:
                fail(f"{name.strip()} ended with {p.returncode} before the end of the measurement")
    finally:
        run_wineserver(loader, env, "-k")
        desktop.close()

    print(f"win32_cpu: {args.bits}-bit, all under Wine on one display, {args.seconds:g} s")
    for name, ns in used.items():
        print(f"  {name:19s} {per_minute(ns, args.seconds)}")
    clock, plain, reading = (used[name] for name, _, _ in PROGRAMS)
    print(f"  Corvanel.exe against the plain program {clock / plain:.2f} x, against it reading the clock "
          f"{clock / reading:.2f} x")


if __name__ == "__main__":
    main()
