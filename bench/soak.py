"""The soak's two legs; bench/soak.sh runs this in a mount namespace of its own."""

import argparse
import datetime
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "harness"))
from clock_report import Report, seconds_of
from desktop_harness import LIBFAKETIME, Desktop, open_fds, smaps, wait_for, xres
from pictures import differences, frame_picture, read_picture

SPEED = 360
MB = 1024 * 1024

# Summer time from 01:00 to 23:00 on the last Sunday of October: two
# changes in a day, which no real zone has and zic will not compile (it
# folds the year into permanent summer time). The zone file is made by hand
# instead: one transition long ago, then the POSIX rule in the footer, which
# the C library applies to every later time.
TWICE_RULE = "XST-1XDT,M10.5.0/1,M10.5.0/23"
START_UTC = datetime.datetime(2026, 10, 24, 22, 0, 0, tzinfo=datetime.timezone.utc)  # 23:00 XST
# Fake seconds from the start: 00:00 XST on the 26th (23:00 UTC), after both
# changes and a second midnight, the zone becomes New York's (19:00 EDT).
ZONE_CHANGE_AFTER = 25 * 3600
DAY_SECONDS = 25.5 * 3600
SAMPLE_EVERY = 10  # real seconds: an hour of the clock's time


def parse():
    p = argparse.ArgumentParser()
    for name in ("clock", "frame", "source", "work"):
        p.add_argument("--" + name, required=True)
    return p.parse_args()


def zone_file(tmp):
    """A version 2 TZif file: its header and a block of 32-bit times, the
    same with 64-bit times, then the footer."""
    chars = b"XST\0"
    since = 946684800  # 2000-01-01 UTC, into type 0
    # Counts: UT/local indicators, standard/wall indicators, leap seconds,
    # transitions, local time types, bytes of abbreviations.
    counts = struct.pack(">6l", 0, 0, 0, 1, 1, len(chars))
    # The transition's type, then type 0: UTC+1, not summer time, name at 0.
    rest = struct.pack(">B", 0) + struct.pack(">lBB", 3600, 0, 0) + chars
    head = b"TZif2" + b"\0" * 15
    data = (head + counts + struct.pack(">l", since) + rest + head + counts + struct.pack(">q", since) + rest +
            b"\n" + TWICE_RULE.encode() + b"\n")
    path = os.path.join(tmp, "twice.tzif")
    with open(path, "wb") as f:
        f.write(data)
    return path


def bind_localtime(content):
    """/etc/localtime, in this namespace only, reads the zone file
    `content`: a bind mount over the file the link points to. A second one
    stacks on the first, and the new file's other inode makes the C library
    read the zone again."""
    target = os.path.realpath("/etc/localtime")
    subprocess.run(["mount", "--bind", content, target], check=True)
    return target


def clock_env(display, root, faketime, extra=None):
    env = {"PATH": "/usr/bin:/bin", "DISPLAY": display, "LANG": "C.UTF-8", "QT_QPA_PLATFORM": "xcb",
           "HOME": root, "XDG_RUNTIME_DIR": root, "XDG_CONFIG_HOME": root, "XDG_CACHE_HOME": root,
           "LD_PRELOAD": LIBFAKETIME, "FAKETIME": faketime, "CORVANEL_TEST_REPORT": os.path.join(root, "report.txt")}
    env.update(extra or {})
    return env


def readings(root):
    return Report(os.path.join(root, "report.txt")).readings()


def day_leg(args, x, zone_file, tmp):
    root = tempfile.mkdtemp(prefix="day-", dir=tmp)
    os.chmod(root, 0o700)
    target = bind_localtime(zone_file)
    start_local = START_UTC.astimezone(datetime.timezone(datetime.timedelta(hours=1)))
    env = clock_env(x.display, root, "@" + start_local.strftime("%Y-%m-%d %H:%M:%S") + f" x{SPEED}")
    # No TZ: the zone is /etc/localtime's, read afresh at each tick.
    proc = subprocess.Popen([args.clock], env=env, cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    t0 = time.monotonic()
    print(f"day leg: {DAY_SECONDS / 3600:.1f} h of the clock from 2026-10-24 23:00 XST (22:00 UTC) at x{SPEED}; "
          f"summer time 01:00-23:00 on the 25th; at 00:00 XST on the 26th the zone becomes America/New_York")
    # Qt, the fonts and the X connection settle over the first ticks.
    deadline = time.monotonic() + 20
    while len(readings(root)) < 3 and time.monotonic() < deadline:
        time.sleep(0.05)
    print(f"{'real s':>6} {'clock':>8} {'RSS kB':>8} {'PSS kB':>8} {'priv kB':>8} {'anon kB':>8} {'fds':>4} "
          f"{'X win/GC/font/pxm/pict/cursor/other':>36} {'pxm kB':>7}")
    samples = []
    changed = False
    while True:
        elapsed = time.monotonic() - t0
        if not changed and elapsed * SPEED >= ZONE_CHANGE_AFTER:
            new_york = os.path.join(tmp, "new_york.tzif")
            shutil.copyfile("/usr/share/zoneinfo/America/New_York", new_york)
            bind_localtime(new_york)
            changed = True
            print(f"{elapsed:6.0f} zone changed to America/New_York")
        if proc.poll() is not None:
            raise SystemExit(f"soak: the clock ended with {proc.returncode}")
        rss, pss, private, anon = smaps(proc.pid)
        fds = open_fds(proc.pid)
        res = xres(x.display)
        last = readings(root)
        samples.append((elapsed, rss, pss, private, fds, res, anon))
        r = res or {}
        xs = "/".join(str(r.get(k, "?")) for k in ("windows", "GCs", "fonts", "pixmaps", "pictures", "cursors",
                                                   "unknowns"))
        print(f"{elapsed:6.0f} {last[-1][:8] if last else '-':>8} {rss // 1024:8d} {pss // 1024:8d} "
              f"{private // 1024:8d} {anon // 1024:8d} {fds:4d} {xs:>36} {r.get('pixmap bytes', 0) // 1024:7d}", flush=True)
        if elapsed * SPEED >= DAY_SECONDS:
            break
        time.sleep(max(0.0, SAMPLE_EVERY - (time.monotonic() - t0 - elapsed)))
    proc.terminate()
    status = proc.wait(10)
    seen = readings(root)

    # The first clock hour holds Qt's own start (fonts, the X connection's
    # caches): flatness is measured from the second sample on.
    steady = samples[1:]
    spread = lambda i: max(s[i] for s in steady) - min(s[i] for s in steady)
    fds = {s[4] for s in steady}
    xsets = {tuple(sorted((s[5] or {}).items())) for s in steady}
    day = [seconds_of(t) for t in seen]
    steps = [(b - a) % 86400 for a, b in zip(day, day[1:])]
    print(f"day leg: {len(seen)} readings; steps of 1 s {steps.count(1)}, repeated {steps.count(0)}, "
          f"skipped (step > 1 s: at x{SPEED} a tick may come late) {sum(1 for s in steps if s > 1)}; "
          f"exit status {status}")
    print(f"day leg: spreads from the first hour on: RSS {spread(1) / 1024:.0f} kB, anonymous {spread(6) / 1024:.0f} kB, "
          f"private {spread(3) / 1024:.0f} kB, "
          f"PSS {spread(2) / 1024:.0f} kB (limit 1024 kB for RSS and anonymous); fd counts {sorted(fds)}, "
          f"first {steady[0][4]}, last {steady[-1][4]}; "
          f"distinct X resource sets {len(xsets)}{'' if all(s[5] for s in steady) else ' (client not always found)'}")
    if spread(2) > MB or spread(3) > MB:
        print("day leg: PSS and private bytes moved with other processes mapping the same libraries; "
              "RSS and anonymous memory are the clock's alone")
    ok = spread(1) <= MB and spread(6) <= MB and steady[-1][4] <= steady[0][4] and len(xsets) == 1 and status == 0
    while subprocess.run(["umount", target], capture_output=True).returncode == 0:
        pass
    return ok, seen


def seconds_leg(args, x, tmp):
    """Thirty seconds at the true pace around the summer time's end, in
    the two-change zone given as TZ: every reading one second after the
    last, and screenshots equal to the frame tool's picture."""
    root = tempfile.mkdtemp(prefix="seconds-", dir=tmp)
    os.chmod(root, 0o700)
    tz = TWICE_RULE
    # 22:59:45 XDT, 20:59:45 UTC: the clock goes back an hour 15 s in.
    start = datetime.datetime(2026, 10, 25, 20, 59, 45, tzinfo=datetime.timezone.utc).timestamp()
    env = clock_env(x.display, root, f"{start - time.time():+.3f}", {"TZ": tz, "FAKETIME_DONT_FAKE_MONOTONIC": "1"})
    proc = subprocess.Popen([args.clock], env=env, cwd=root, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    real0 = time.time()
    fake_now = lambda: start + (time.time() - real0)
    wid = wait_for("the clock's window", lambda: x.windows(proc.pid, "^Corvanel$"))[0]
    shots_ok = 0
    shots = []
    os.makedirs(args.work, exist_ok=True)
    for i in range(6):
        while not (0.3 <= fake_now() % 1 <= 0.6):
            time.sleep(0.01)
        second = int(fake_now())
        shot = x.screenshot(wid, os.path.join(args.work, f"soak-{i}.png"))
        # The watch area is the window's bottom 320 rows; the label is left out.
        w, h, _ = read_picture(shot)
        crop = (0, h - 320, 320, 320)
        # XDT (UTC+2) until 21:00 UTC, XST (UTC+1) after.
        utc = datetime.datetime.fromtimestamp(second, datetime.timezone.utc)
        summer_end = datetime.datetime(2026, 10, 25, 21, 0, tzinfo=datetime.timezone.utc).timestamp()
        local = utc + datetime.timedelta(hours=2 if second < summer_end else 1)
        t = local.strftime("%H:%M:%S")
        path = frame_picture(args.frame, t, (320, 320), os.path.join(root, f"frame-{i}.bmp"))
        count, _ = differences(read_picture(shot, crop), read_picture(path), [(0, 290, 180, 30)])
        shots.append((t, count, shot))
        shots_ok += count == 0
        time.sleep(3.2)
    time.sleep(1)
    proc.terminate()
    status = proc.wait(10)
    seen = [seconds_of(t) for t in readings(root)]
    steps = [(b - a) % 86400 for a, b in zip(seen, seen[1:])]
    # The hour back shows as one step of -3599 s, i.e. 82801 in modular terms.
    back = sum(1 for s in steps if s == (1 - 3600) % 86400)
    bad = [s for s in steps if s not in (1, (1 - 3600) % 86400)]
    print(f"seconds leg: {len(seen)} readings at the true pace over the end of summer time; one-second steps "
          f"{steps.count(1)}, the hour back {back}, other steps {bad}; exit status {status}")
    for t, count, shot in shots:
        print(f"seconds leg: screenshot at {t}: {'equal to the frame' if count == 0 else f'{count} pixels differ'} "
              f"({shot})")
    return not bad and back == 1 and shots_ok == len(shots) and status == 0


def main():
    args = parse()
    for tool in ("Xvfb", "xrestop", "mount", "xdotool", "convert"):
        if shutil.which(tool) is None:
            raise SystemExit(f"soak: {tool} is not installed")
    tmp = tempfile.mkdtemp(prefix="corvanel-soak-")
    x = Desktop(1024, 768, window_manager=False)
    try:
        zone = zone_file(tmp)
        day_ok, _ = day_leg(args, x, zone, tmp)
        seconds_ok = seconds_leg(args, x, tmp)
    finally:
        x.close()
        shutil.rmtree(tmp, ignore_errors=True)
    print(f"soak: day leg {'flat' if day_ok else 'NOT FLAT'}, seconds leg {'correct' if seconds_ok else 'WRONG'}")
    sys.exit(0 if day_ok and seconds_ok else 1)


if __name__ == "__main__":
    main()
