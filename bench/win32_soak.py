#!/usr/bin/env python3
"""A day of Corvanel.exe under Wine in two minutes: faketime runs the wall
clock 720 times as fast while the window is resized 500 times through the
window manager; the prefix's screen density is changed a few times on the
way. Sampled at the start-up size from the start to the end: the process's GDI and USER objects
(GetGuiResources), its handles and private memory as Windows reports them
(asked by corvanel-inspect), its memory as Linux sees it, and its X
resources. At the end the client area is compared with corvanel-frame at
the last time the clock read.

    /usr/bin/python3 bench/win32_soak.py [--speed 720] [--seconds 120] [--resizes 500]
        [--dpi 144]

Needs build/corvanel-frame and the 64-bit Windows build (cmake --preset
win64 && cmake --build --preset win64). Prints the figures; exits 1 when a
count or the memory grows, or the last frame differs.
"""

import argparse
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from clock_report import Report, seconds_of
from desktop_harness import open_fds, smaps, xres
from pictures import crop_picture, differences, frame_picture, keep_mismatch, read_picture, write_picture
from wine_session import Session, numbers, set_log_pixels

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)

MB = 1024 * 1024
START = "2026-01-01 00:00:00"


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--speed", type=int, default=720, help="faketime's rate (default 720: a day in 120 s)")
    p.add_argument("--seconds", type=int, default=120, help="real seconds of the run")
    p.add_argument("--resizes", type=int, default=500)
    p.add_argument("--dpi", type=int, default=144, help="the prefix's LogPixels at the start")
    p.add_argument("--samples", type=int, default=12, help="samples after the first")
    p.add_argument("--frame", default=os.path.join(SOURCE, "build", "corvanel-frame"))
    p.add_argument("--work", default=os.path.join(SOURCE, "build-win64", "soak"))
    return p.parse_args()


def wine_process(root):
    """The process under `root` (faketime's) that runs Corvanel.exe: Wine's
    loader keeps its PID as it turns into the program."""
    todo = [root]
    while todo:
        pid = todo.pop()
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"Corvanel.exe" in f.read() and pid != root:
                    return pid
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except FileNotFoundError:
            continue
    return None


def sizes(count, max_w, max_h):
    """`count` outer sizes spread over the range the window allows, none
    the same as the one before: widths and heights step by amounts prime
    to the ranges, so the pairs come in no short cycle."""
    min_w, min_h = 160, 200
    out = []
    for i in range(count):
        w = min_w + (i * 37) % (max_w - min_w + 1)
        h = min_h + (i * 53) % (max_h - min_h + 1)
        out.append((w, h))
    return out


def sample(s, pid, elapsed):
    code, r = s.inspect("resources", "Corvanel")
    if code != 0:
        raise SystemExit("win32_soak: corvanel-inspect could not reach the clock's process")
    rss, _, private, anon = smaps(pid)
    first = lambda key: int(r.get(key, "0 0").split()[0])
    return {"t": elapsed, "gdi": first("gdi"), "user": first("user"), "gdi_error": r.get("gdi", "0 0").split()[1],
            "handles": first("handles"), "win_private": int(r.get("private", 0)), "commit": int(r.get("pagefile", 0)),
            "working_set": int(r.get("working_set", 0)), "rss": rss, "private": private, "anon": anon,
            "fds": open_fds(pid), "x": xres(s.desktop.display)}


# Windows' own figures first, as corvanel-inspect reads them; then Linux's.
HEAD = (f"{'real s':>6} {'clock':>8} {'resized':>7} {'GDI':>4} {'USER':>4} {'handles':>7} {'private':>7} "
        f"{'commit kB':>9} {'WS kB':>7} | {'RSS kB':>7} {'priv kB':>7} {'anon kB':>7} {'fds':>3} "
        f"{'X win/GC/pxm/pict/other':>23}")


def row(m, clock, resized):
    x = m["x"] or {}
    xs = "/".join(str(x.get(k, "?")) for k in ("windows", "GCs", "pixmaps", "pictures", "unknowns"))
    return (f"{m['t']:6.0f} {clock:>8} {resized:7d} {m['gdi']:4d} {m['user']:4d} {m['handles']:7d} "
            f"{m['win_private'] // 1024:7d} {m['commit'] // 1024:9d} {m['working_set'] // 1024:7d} | "
            f"{m['rss'] // 1024:7d} {m['private'] // 1024:7d} {m['anon'] // 1024:7d} {m['fds']:3d} {xs:>23}")


def last_frame(s, args):
    """The client area against corvanel-frame at the last reading; the
    screenshot may fall between a reading and its paint, so the reading
    before counts too."""
    report = s.refresh_report()
    _, _, w, h = numbers(report["client"])
    masks = []
    if report.get("label_visible") == "1":
        l, t, r, b = numbers(report["label_rect"])
        masks = [(l, t, r - l, b - t)]
    for attempt in range(5):
        time.sleep(0.2)
        actual = crop_picture(s.desktop.pixels("root"), tuple(numbers(report["client"])))
        seen = s.readings()
        for back, t in enumerate(reversed(seen[-2:])):
            hms = t.split(".")[0]
            expected = read_picture(frame_picture(args.frame, hms, (w, h), os.path.join(args.work, "frame.bmp")))
            count, _ = differences(actual, expected, masks)
            if count == 0:
                shot = write_picture(os.path.join(args.work, "soak-last.png"), actual)
                which = "the last reading" if back == 0 else "the one before"
                return True, f"the client area {w}x{h} equals corvanel-frame --time {hms} --size {w}x{h}" + (
                    " outside the label" if masks else "") + f" ({which}; {shot})"
    shot, diff = keep_mismatch(args.work, "soak-last", actual, expected, masks)
    return False, f"the client area {w}x{h} differs from the frame at {hms} in {count} pixels; see {shot} and {diff}"


def require_tools(args):
    for tool in ("Xvfb", "openbox", "xdotool", "xrestop", "faketime", "convert"):
        if shutil.which(tool) is None:
            raise SystemExit(f"win32_soak: {tool} is not installed")
    if not os.path.isfile(args.frame):
        raise SystemExit(f"win32_soak: {args.frame} is missing: cmake --build build --target corvanel-frame")


def soak_session(args):
    """The 64-bit build's session, with its prefix, screenshots and report under args.work."""
    os.makedirs(args.work, exist_ok=True)
    s = Session(64, "win32_soak")
    s.prefix = os.path.join(args.work, "wineprefix-win64")
    s.shots = os.path.join(args.work, "screenshots")
    s.report_path = os.path.join(args.work, "report.txt")
    s.readings = Report(s.report_path).readings
    if not s.runnable():
        raise SystemExit("win32_soak: this machine cannot run 64-bit Windows programs")
    s.require("Corvanel.exe")
    s.require("corvanel-inspect.exe")
    return s


def change_density(s, dpi, t0):
    """Sets the prefix's LogPixels while the clock runs; returns what the window then reports."""
    for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
        s.reg("add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")
    seen = s.refresh_report()
    print(f"{time.monotonic() - t0:6.0f} LogPixels set to {dpi}: the window reports "
          f"{seen.get('dpi')} DPI, outer {seen.get('window')}", flush=True)
    return dpi, seen.get("dpi"), seen.get("window")


class Run:
    """What a soak saw: the samples, the resizes done, the start-up outer
    size the samples are taken at, and each density change's answer."""

    def __init__(self, home):
        self.samples, self.done, self.home, self.dpi_seen = [], 0, home, []


def soak(s, args, report, pid):
    """Resizes the window through the window manager, args.resizes times
    spread over args.seconds, and samples it args.samples times at even
    steps, each back at the start-up size, since the surfaces follow the
    window's size; the density changes at a quarter, a half and three
    quarters of the run. Ends at the last size of the plan."""
    max_w, max_h = numbers(report["max_outer"])
    run = Run([str(v) for v in numbers(report["window"])[2:]])
    plan = sizes(args.resizes, max_w, max_h)
    dpi_plan = {args.samples // 4: 96, args.samples // 2: 192, 3 * args.samples // 4: 120}
    print(f"win32_soak: Corvanel.exe under Wine 64-bit, faketime from {START} at x{args.speed} for "
          f"{args.seconds} s ({args.seconds * args.speed / 3600:.1f} h of the clock), {args.resizes} resizes "
          f"through openbox (outer sizes 160x200 to {max_w}x{max_h}), LogPixels {args.dpi} at the start")
    time.sleep(2)  # the first ticks and the first paint
    print(HEAD)
    t0 = time.monotonic()
    run.samples.append(sample(s, pid, 0.0))
    print(row(run.samples[0], s.readings()[-1][:8], 0), flush=True)
    for k in range(1, args.samples + 1):
        until = t0 + args.seconds * k / args.samples
        target = args.resizes * k // args.samples
        while run.done < target:
            w, h = plan[run.done]
            s.xdo("windowsize", s.xid, str(w), str(h))
            run.done += 1
            time.sleep(max(0.0, (until - time.monotonic()) / (target - run.done + 1) * 0.9))
        time.sleep(max(0.0, until - time.monotonic()))
        if s.clock.poll() is not None:
            raise SystemExit(f"win32_soak: Corvanel.exe ended with {s.clock.returncode}")
        if k in dpi_plan:
            run.dpi_seen.append(change_density(s, dpi_plan[k], t0))
        s.xdo("windowsize", s.xid, *run.home)
        time.sleep(0.5)
        run.samples.append(sample(s, pid, time.monotonic() - t0))
        print(row(run.samples[-1], s.readings()[-1][:8], run.done), flush=True)
    w, h = plan[-1]
    s.xdo("windowsize", s.xid, str(w), str(h))
    time.sleep(1.5)  # the last resize's paint
    return run


def verdict(run, seen, status, frame_ok, frame_text):
    """Prints the figures from the first sample after the start to the end;
    returns whether every count and the memory stayed flat."""
    samples = run.samples
    first, middle, last = samples[1], samples[len(samples) // 2], samples[-1]
    steady = samples[1:]
    spread = lambda key: max(m[key] for m in steady) - min(m[key] for m in steady)
    print()
    print(f"{'':>28} {'start':>10} {'middle':>10} {'end':>10} {'spread':>10}   (from the first sample after start)")
    for key, name, unit in (("gdi", "GDI objects", 1), ("user", "USER objects", 1), ("handles", "handles", 1),
                            ("win_private", "private bytes (Windows) kB", 1024),
                            ("commit", "pagefile usage (Windows) kB", 1024), ("working_set", "working set kB", 1024),
                            ("rss", "RSS (Linux) kB", 1024), ("private", "private (Linux) kB", 1024),
                            ("anon", "anonymous (Linux) kB", 1024), ("fds", "file descriptors", 1)):
        print(f"{name:>28} {first[key] // unit:10d} {middle[key] // unit:10d} {last[key] // unit:10d} "
              f"{spread(key) // unit:10d}")
    xsets = {tuple(sorted((m["x"] or {}).items())) for m in steady}
    print(f"{'distinct X resource sets':>28} {len(xsets):10d}")
    day = [seconds_of(t) for t in seen]
    covered = sum((b - a) % 86400 for a, b in zip(day, day[1:]))
    print(f"win32_soak: {len(seen)} readings of the clock over {covered / 3600:.1f} h of its time, from {seen[0][:8]} "
          f"to {seen[-1][:8]}; {run.done} resizes, and {len(samples) - 1} back to the start-up size "
          f"{'x'.join(run.home)} before the samples; exit status {status}")
    if all(m["gdi"] == 0 and m["user"] == 0 for m in samples):
        print(f"win32_soak: GetGuiResources answers 0 for GDI and USER at every sample (error "
              f"{samples[0]['gdi_error']}, 120 is ERROR_CALL_NOT_IMPLEMENTED): Wine does not count them")
    if all(m["handles"] == 0 for m in samples) or all(m["win_private"] == 0 for m in samples):
        print("win32_soak: GetProcessHandleCount and PrivateUsage answer 0 for another process under Wine; "
              "the pagefile usage, Linux's anonymous memory, the descriptors and the X resources stand in for them")
    for wanted, got, outer in run.dpi_seen:
        print(f"win32_soak: LogPixels {wanted} while running: the window kept {got} DPI, outer {outer}")
    print(f"win32_soak: last frame: {frame_text}")
    flat = (spread("gdi") == 0 and spread("user") == 0 and last["handles"] <= first["handles"] and
            spread("commit") <= MB and spread("anon") <= MB and last["fds"] <= first["fds"] and len(xsets) == 1)
    print(f"win32_soak: {'flat' if flat else 'NOT FLAT'}; last frame {'equal' if frame_ok else 'DIFFERENT'}")
    return flat


def main():
    args = parse()
    require_tools(args)
    s = soak_session(args)
    try:
        # The prefix is made and its density set before the fake clock starts.
        s.start()
        set_log_pixels(s, args.dpi)
        report = s.start_clock(f"@{START} x{args.speed}")
        pid = wine_process(s.clock.pid)
        if pid is None:
            raise SystemExit("win32_soak: no process runs Corvanel.exe")
        run = soak(s, args, report, pid)
        frame_ok, frame_text = last_frame(s, args)
        seen = s.readings()
        status = s.close_clock()
    finally:
        s.stop()
    flat = verdict(run, seen, status, frame_ok, frame_text)
    sys.exit(0 if flat and frame_ok and status == 0 else 1)


if __name__ == "__main__":
    main()
