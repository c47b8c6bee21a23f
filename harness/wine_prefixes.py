#!/usr/bin/env python3
"""The Wine prefixes the Wine tests and benchmarks run Corvanel.exe in.

    wine_prefixes.py make --bits 64|32 PREFIX    makes PREFIX unless it is there
    wine_prefixes.py check TEMPLATE              checks every shared file's bytes

A new prefix is most of a gigabyte, nearly all of it the Windows binaries
Wine's setup copies in. So each width's setup runs once, into a template
beside the prefixes (wineprefix-win64-template next to wineprefix-win64-*),
and every prefix starts as a copy of it whose binaries are hard links to the
template's. Wine writes those only when it sets a prefix up or brings it up
to date, which a copy never needs while its Wine is the template's. The
registry files, which the wineserver rewrites in place, and every other
file are each prefix's own, so each keeps its own state. The template keeps
a record of what it shares (SHARED_RECORD): a prefix is only made from it
while the shared files are as recorded.
"""

import argparse
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys

WINE_LOADERS = {64: "/usr/lib/wine/wine64", 32: "/usr/lib/wine/wine"}

# What Wine's setup copies from its own installation: programs, libraries,
# drivers, code pages, the theme. Wine writes them at setup alone.
SHARED_SUFFIXES = (".dll", ".exe", ".sys", ".drv", ".ocx", ".cpl", ".acm", ".ax", ".ds", ".tlb", ".com", ".nls",
                   ".msstyles")
SHARED_RECORD = ".shared-files"


def wine_env(base, prefix, bits):
    """`base` with Wine on `prefix`: quiet, and without the .NET and HTML
    engines, whose installers would hold up a new prefix's first start."""
    env = dict(base)
    env.update({"WINEPREFIX": prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
                "WINEARCH": "win64" if bits == 64 else "win32"})
    return env


def run_wineserver(loader, env, flag):
    """The wineserver beside `loader`, on env's prefix: -k ends it and every
    program on the prefix, -w waits until it has ended."""
    server = os.path.join(os.path.dirname(loader), "wineserver")
    subprocess.run([server, flag], env=env, capture_output=True, timeout=60)


def template_of(prefix, bits):
    return os.path.join(os.path.dirname(os.path.abspath(prefix)), "wineprefix-win%d-template" % bits)


def setup_stamp(loader):
    """What a prefix Wine takes for up to date holds in .update-timestamp:
    its wine.inf's time, found from the loader as Wine finds it."""
    inf = os.path.join(os.path.dirname(loader), "..", "..", "share", "wine", "wine.inf")
    try:
        return str(int(os.stat(inf).st_mtime))
    except OSError:
        return None


def up_to_date(prefix, loader):
    """Whether `prefix` is set up and Wine would not set it up again."""
    if not os.path.isfile(os.path.join(prefix, "system.reg")):
        return False
    stamp = setup_stamp(loader)
    try:
        with open(os.path.join(prefix, ".update-timestamp")) as f:
            return stamp is None or f.read().split()[:1] == [stamp]
    except OSError:
        return False


class Lock:
    """An exclusive flock on PATH.lock while in the `with` block."""

    def __init__(self, path):
        self.path = path + ".lock"

    def __enter__(self):
        self.file = open(self.path, "w")
        fcntl.flock(self.file, fcntl.LOCK_EX)
        return self

    def __exit__(self, *exc):
        self.file.close()


def shared(relative):
    return relative.startswith("drive_c/") and relative.lower().endswith(SHARED_SUFFIXES)


def files_of(root):
    """Every file under `root` as a path relative to it, symbolic links
    apart, in a fixed order."""
    out = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                out.append(os.path.relpath(path, root))
    return out


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def write_record(template):
    """Records each shared file's size, time and bytes."""
    lines = []
    for relative in filter(shared, files_of(template)):
        st = os.stat(os.path.join(template, relative))
        lines.append("%s %d %d %s\n" % (digest(os.path.join(template, relative)), st.st_size, st.st_mtime_ns,
                                        relative))
    with open(os.path.join(template, SHARED_RECORD), "w") as f:
        f.writelines(lines)


def record_of(template):
    out = []
    with open(os.path.join(template, SHARED_RECORD)) as f:
        for line in f:
            sha, size, mtime, relative = line.rstrip("\n").split(" ", 3)
            out.append((sha, int(size), int(mtime), relative))
    return out


def changed_shared(template, bytes_too=False):
    """The shared files no longer as the record has them: a write in place
    changes a file's time, whatever it writes. `bytes_too` compares their
    bytes as well."""
    out = []
    for sha, size, mtime, relative in record_of(template):
        path = os.path.join(template, relative)
        try:
            st = os.stat(path)
        except OSError:
            out.append(relative + " (gone)")
            continue
        if (st.st_size, st.st_mtime_ns) != (size, mtime) or (bytes_too and digest(path) != sha):
            out.append(relative)
    return out


def make_template(loader, env, template, name):
    """Sets a prefix up with Wine's setup and records what it shares; the
    finished template appears at once, so none is ever seen half made."""
    print(f"{name}: setting up the prefix template {template}", flush=True)
    fresh = template + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    setup = dict(env, WINEPREFIX=fresh)
    subprocess.run([loader, "wineboot", "-i"], env=setup, capture_output=True, timeout=300)
    # The registry reaches its files when the wineserver ends.
    run_wineserver(loader, setup, "-w")
    if not os.path.isfile(os.path.join(fresh, "system.reg")):
        raise RuntimeError(f"{name}: Wine's setup made no prefix in {fresh}")
    write_record(fresh)
    shutil.rmtree(template, ignore_errors=True)
    os.rename(fresh, template)


def copy_prefix(template, prefix):
    """`template` copied to `prefix`, its shared files as hard links."""
    fresh = prefix + ".new"
    shutil.rmtree(fresh, ignore_errors=True)
    for folder, dirs, files in os.walk(template):
        target = os.path.join(fresh, os.path.relpath(folder, template))
        os.makedirs(target)
        shutil.copystat(folder, target)
        for name in dirs + files:
            source = os.path.join(folder, name)
            relative = os.path.relpath(source, template)
            if os.path.islink(source):
                os.symlink(os.readlink(source), os.path.join(target, name))
            elif name in files and relative != SHARED_RECORD:
                if shared(relative):
                    os.link(source, os.path.join(target, name))
                else:
                    shutil.copy2(source, os.path.join(target, name))
    shutil.rmtree(prefix, ignore_errors=True)
    os.rename(fresh, prefix)


def check_shared(template, name):
    changed = changed_shared(template)
    if changed:
        raise RuntimeError("%s: %d of the files %s shares were written to (%s): remove it and every prefix beside it"
                           % (name, len(changed), template, ", ".join(changed[:3])))


def make_prefix(loader, env, name):
    """Makes env's prefix where it is missing or Wine would set it up
    again, as a copy of the template beside it, which is set up first
    where it is missing or out of date itself. Fails when a shared file
    of the template was written to since it was made."""
    prefix = env["WINEPREFIX"]
    template = template_of(prefix, 64 if env.get("WINEARCH") == "win64" else 32)
    os.makedirs(os.path.dirname(template), exist_ok=True)
    with Lock(prefix):
        made = up_to_date(prefix, loader)
        with Lock(template):
            if not made and not up_to_date(template, loader):
                make_template(loader, env, template, name)
            if os.path.isfile(os.path.join(template, SHARED_RECORD)):
                check_shared(template, name)
            if not made:
                print(f"{name}: creating the prefix {prefix} from {template}", flush=True)
                copy_prefix(template, prefix)


def prepare_prefix(loader, env, name):
    """Makes env's prefix on first use, saying so as `name`, and ends any
    wineserver left on it: that one talks to another display."""
    make_prefix(loader, env, name)
    run_wineserver(loader, env, "-k")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True)
    make = commands.add_parser("make", help="make PREFIX from the template beside it")
    make.add_argument("--bits", type=int, choices=(32, 64), required=True)
    make.add_argument("prefix")
    check = commands.add_parser("check", help="check every shared file of TEMPLATE against its record")
    check.add_argument("template")
    args = parser.parse_args()
    if args.command == "make":
        try:
            make_prefix(WINE_LOADERS[args.bits], wine_env(os.environ, args.prefix, args.bits), "wine_prefixes")
        except (OSError, RuntimeError, subprocess.SubprocessError) as e:
            print(f"wine_prefixes: {e}", file=sys.stderr)
            return 1
        return 0
    changed = changed_shared(args.template, bytes_too=True)
    for relative in changed:
        print(f"wine_prefixes: {args.template}: {relative} differs from its record", file=sys.stderr)
    print("wine_prefixes: %s: %d shared files, %d changed" % (args.template, len(record_of(args.template)),
                                                            len(changed)))
    return 1 if changed else 0


if __name__ == "__main__":
    sys.exit(main())
