#!/usr/bin/env python3
"""The Windows packages under Wine, on their own Xvfb display with openbox,
in a prefix of their own that they are installed into and removed from.

    package_test.py --bits 64|32 [test names]

install   the package's File table gives Corvanel.exe the file version its
          version information carries; msiexec /i ... /qn puts Corvanel.exe
          in Program Files\\Corvanel, a Start-menu shortcut "Corvanel" to it
          with the program's icon and a description, and one uninstall entry
          with the name, version, publisher, icon, site and install folder,
          offering Repair but not Modify; the installed program shows its
          window; installing the same package again changes nothing;
          msiexec /x ... /qn leaves the prefix's files and registry as they
          were before.
upgrade   the package a patch level newer replaces it and leaves one entry;
          the older package is then refused; removing leaves nothing.
other     (64-bit) the 64-bit package replaces the 32-bit one installed
          first, whose entry names Program Files (x86): one entry, nothing
          left in Program Files (x86).
portable  the zip holds a folder Corvanel-<version>-win64 (win32) with
          Corvanel.exe and README.txt, and the program unpacked from it shows
          the same window.

The window runs on the real clock, since the 32-bit Wine loader hangs under
libfaketime's 32-bit library: its watch area must equal corvanel-frame's
frame for one of the seconds around the screenshot.

The comparisons of the prefix's files and registry leave out what Wine
changes in a prefix on its own (WINE_CHURN_KEYS), and after a removal
Windows Installer's own stores and the 32-bit uninstall list where they are
left empty (INSTALLER_KEYS, INSTALLER_FOLDER). Each test starts with no
Corvanel installed. Exit 0
passed, 1 failed, 77 skipped (this machine cannot run the build), which
ctest reports as skipped.
"""

import argparse
import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

from pe_resources import file_version
from wine_prefixes import prepare_prefix
from wine_session import SITE_ADDRESS, SOURCE, WORK, WineCase, run_cases, windows_path

VERSION = os.environ.get("CORVANEL_VERSION", "1.0.0")
PUBLISHER = os.environ.get("CORVANEL_PUBLISHER", "The Corvanel developers")
SHORTCUT_DESCRIPTION = "Analogue pocket-watch clock"
INSTALL_FOLDER = "C:\\Program Files\\Corvanel\\"
ICON = os.path.join(SOURCE, "assets", "icons", "corvanel.ico")
MAX_MSI_BYTES = 1_500_000

# What Wine changes in a prefix whatever runs in it, left out of the
# comparisons: the display adapter and monitor classes, which its X11
# driver writes anew (a date at every start, the class names dropped once),
# and the network card list its setup makes, which the first restart drops.
WINE_CHURN_KEYS = (
    "System\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}",
    "System\\CurrentControlSet\\Control\\Class\\{4D36E96E-E325-11CE-BFC1-08002BE10318}",
    "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards",
)
# Windows Installer's own stores, and the list of 32-bit programs to
# remove. Their empty keys, and the empty folder, stay after a removal:
# Windows has them from the start, Wine makes them on first use.
INSTALLER_KEYS = ("Software\\Classes\\Installer\\", "Software\\Microsoft\\Windows\\CurrentVersion\\Installer\\",
                  "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\")
INSTALLER_FOLDER = "windows/Installer/"
UNINSTALL = re.compile(r"Software\\(?:Wow6432Node\\)?Microsoft\\Windows\\CurrentVersion\\Uninstall\\[^\\]+")
PRODUCT = re.compile(r"Software\\Classes\\(?:Wow6432Node\\)?Installer\\Products\\[0-9A-F]{32}")
# Where a product's package was read from. Wine adds the folder again at
# every install, even when it is the same one.
SOURCE_LIST = re.compile(PRODUCT.pattern + r"\\SourceList(?:\\.*)?")


def next_version(version):
    major, minor, patch = version.split(".")
    return "%s.%s.%d" % (major, minor, int(patch) + 1)


# --- the prefix as files ---------------------------------------------------------------

def unescape_reg(text):
    """A string as Wine's registry files write it: backslash escapes and \\x followed by hex digits."""
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            if n == "x":
                m = re.match(r"[0-9a-fA-F]{1,4}", text[i + 2:])
                out.append(chr(int(m.group(0), 16)) if m else "x")
                i += 2 + (len(m.group(0)) if m else 0)
                continue
            out.append({"n": "\n", "r": "\r", "t": "\t", "0": "\0"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def quoted(text, start):
    """The escaped string between the quote at `start` and the next
    unescaped one, and the index after that."""
    i = start + 1
    while i < len(text) and text[i] != '"':
        i += 2 if text[i] == "\\" else 1
    return text[start + 1:i], i + 1


def read_registry(path):
    """A Wine registry file as {key: {value name: data as written}}; every
    key's parents are keys too, as they are in the registry."""
    keys = {}
    values = None
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read().replace("\\\n  ", "")
    for line in text.splitlines():
        if line.startswith("["):
            name = unescape_reg(line[1:line.rindex("]")])
            parts = name.split("\\")
            for n in range(1, len(parts)):
                keys.setdefault("\\".join(parts[:n]), {})
            values = keys.setdefault(name, {})
        elif values is not None and (line.startswith('"') or line.startswith("@=")):
            if line.startswith("@="):
                name, rest = "", line[2:]
            else:
                raw, end = quoted(line, 0)
                name, rest = unescape_reg(raw), line[end + 1:]
            values[name] = rest
    return keys


def reg_dword(data):
    """A DWORD value's number from its data as written (dword:0000000a)."""
    match = re.fullmatch(r"dword:([0-9a-fA-F]{8})", data or "")
    return int(match.group(1), 16) if match else None


def reg_text(data):
    """A string value's text from its data as written ("..." or str(n):"...")."""
    if data is None:
        return None
    start = data.find('"')
    if start < 0 or not (data.startswith('"') or data.startswith("str(")):
        return None
    return unescape_reg(quoted(data, start)[0])


class Prefix:
    """A prefix as its files and registry files show it, read once its
    wineserver has ended and saved the registry."""

    def __init__(self, path):
        self.path = path
        root = os.path.join(path, "drive_c")
        self.files = {}
        for folder, dirs, names in os.walk(root):
            rel = os.path.relpath(folder, root)
            rel = "" if rel == "." else rel.replace(os.sep, "/") + "/"
            for d in dirs:
                self.files[rel + d + "/"] = None
            for n in names:
                full = os.path.join(folder, n)
                self.files[rel + n] = os.path.getsize(full) if not os.path.islink(full) else None
        self.registry = {}
        for hive in ("system.reg", "user.reg", "userdef.reg"):
            for key, values in read_registry(os.path.join(path, hive)).items():
                self.registry[hive + ":" + key] = values

    def keys(self, pattern):
        """The keys of system.reg whose whole name matches `pattern`."""
        return {k.split(":", 1)[1]: v for k, v in self.registry.items()
                if k.startswith("system.reg:") and pattern.fullmatch(k.split(":", 1)[1])}

    def entries(self):
        """The uninstall entries named Corvanel: {key: values}."""
        return {k: v for k, v in self.keys(UNINSTALL).items() if reg_text(v.get("DisplayName")) == "Corvanel"}

    def file(self, windows):
        """The prefix's path of a C: path."""
        if not re.match(r"(?i)c:\\", windows or ""):
            return None
        return os.path.join(self.path, "drive_c", *windows[3:].split("\\"))


def differences(before, after, ignore_key=lambda key: False):
    """What `after` has that `before` has not and the reverse, leaving out
    Wine's churn and the keys ("hive:name") `ignore_key` accepts: a list of lines."""
    out = []
    for path in sorted(set(before.files) | set(after.files)):
        if path not in after.files:
            out.append("- file " + path)
        elif path not in before.files:
            out.append("+ file " + path)
        elif before.files[path] != after.files[path]:
            out.append("~ file %s: %s -> %s bytes" % (path, before.files[path], after.files[path]))
    for key in sorted(set(before.registry) | set(after.registry)):
        name = key.split(":", 1)[1]
        if any(name == k or name.startswith(k + "\\") for k in WINE_CHURN_KEYS) or ignore_key(key):
            continue
        old, new = before.registry.get(key), after.registry.get(key)
        if old is None or new is None:
            out.append(("- key " if new is None else "+ key ") + key)
            continue
        for value in sorted(set(old) | set(new)):
            if old.get(value) != new.get(value):
                out.append("~ %s [%s]: %s -> %s" % (key, value, old.get(value), new.get(value)))
    return out


def left_after_removal(before, after):
    """What a removal left that was not there before, leaving out Windows
    Installer's own stores where they are new and empty."""
    def empty_store(key):
        hive, name = key.split(":", 1)
        if hive != "system.reg" or key in before.registry or not (
                name.startswith(INSTALLER_KEYS) or any(k.startswith(name + "\\") for k in INSTALLER_KEYS)):
            return False
        return not any(v for k, v in after.registry.items() if k == key or k.startswith(key + "\\"))
    folder_empty = not any(p.startswith(INSTALLER_FOLDER) and p != INSTALLER_FOLDER for p in after.files)
    return [line for line in differences(before, after, empty_store)
            if not (folder_empty and line == "+ file " + INSTALLER_FOLDER)]


# --- shortcuts ---------------------------------------------------------------------------

def read_shortcut(path):
    """A shell link's target, working folder, icon (path, index) and
    description, from its header, link information and strings (the shell
    link format)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"\x4c\0\0\0" or len(data) < 0x4C:
        raise ValueError("%s: not a shell link" % path)
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    pos = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList: skip the item list
        size, = struct.unpack_from("<H", data, pos)
        pos += 2 + size
    target = None
    if flags & 0x2:  # HasLinkInfo: the local base path
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 0x1:
            if header >= 0x24:
                base_unicode, = struct.unpack_from("<I", data, pos + 0x1C)
                raw = data[pos + base_unicode:pos + size]
                target = raw.decode("utf-16-le").split("\0", 1)[0]
            else:
                target = data[pos + base:pos + size].split(b"\0", 1)[0].decode("cp1252")
        pos += size
    strings = {}
    wide = flags & 0x80
    for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workdir"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count, = struct.unpack_from("<H", data, pos)
            pos += 2
            raw = data[pos:pos + count * (2 if wide else 1)]
            pos += len(raw)
            strings[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
    return target, strings.get("workdir"), strings.get("icon"), icon_index, strings.get("name")


def msi_table(msi, table):
    """The rows of one of the package's tables as dicts by column, as
    msitools' msiinfo exports them."""
    if not shutil.which("msiinfo"):
        raise AssertionError("msiinfo is missing: install Debian's msitools (bash tools/deps.sh test)")
    text = subprocess.run(["msiinfo", "export", msi, table], check=True, capture_output=True, text=True).stdout
    lines = text.splitlines()
    # The column names, their types, the table's name and keys, then the rows.
    columns = lines[0].split("\t")
    return [dict(zip(columns, line.split("\t"))) for line in lines[3:]]


def digest(path):
    try:
        with open(path, "rb") as f:
            return hashlib.sha256(f.read()).hexdigest()
    except OSError:
        return None


# --- the case -----------------------------------------------------------------------------

class PackageTest(WineCase):

    @classmethod
    def set_up_case(cls, s):
        # Shortcuts would otherwise become menu entries in the user's real home.
        s.env["WINEDLLOVERRIDES"] += ";winemenubuilder.exe=d"
        try:
            s.wineserver("-k")
            p = Prefix(s.prefix)
            if p.entries() or any(re.match(r"Program Files[^/]*/Corvanel/$", f) for f in p.files):
                print("package_test: a Corvanel is installed in %s: making the prefix afresh" % s.prefix, flush=True)
                shutil.rmtree(s.prefix)
                prepare_prefix(s.loader, s.env, "package_test")
        except BaseException:
            s.stop()
            raise

    def setUp(self):
        """Each test starts with no Corvanel installed, whatever one before it left."""
        super().setUp()
        for key in Prefix(self.s.prefix).entries():
            code = key.rsplit("\\", 1)[1]
            print("     removing %s, left installed by an earlier test" % code, flush=True)
            self.s.run("msiexec", "/x", code, "/qn", timeout=180)
            self.s.wineserver("-k")

    # --- steps

    def package(self, arch=None, version=VERSION):
        """The MSI of this build (or of `arch`'s), or the newer one beside the tests."""
        arch = arch or ("x64" if self.s.bits == 64 else "x86")
        build = os.path.join(SOURCE, "build-win%d" % (64 if arch == "x64" else 32))
        name = "Corvanel-%s-%s.msi" % (version, arch)
        path = os.path.join(build, name) if version == VERSION else os.path.join(build, "tests", "win32", name)
        if not os.path.isfile(path):
            raise AssertionError("%s is missing: build it with: cmake --build --preset win%d --target %s" % (
                path, 64 if arch == "x64" else 32, "msi" if version == VERSION else "corvanel-next-msi"))
        return path

    def msiexec(self, action, msi, step):
        """msiexec /i or /x of `msi`, quiet, with a log in the test folder;
        returns its exit code (the low byte Wine's loader passes on) and
        the prefix as it is afterwards."""
        log = os.path.join(WORK, "msiexec-win%d-%s.log" % (self.s.bits, step))
        started = time.monotonic()
        code, _ = self.s.run("msiexec", action, windows_path(msi), "/qn", "/l*v", windows_path(log), timeout=180)
        self.s.wineserver("-k")  # ends it, and with it the registry is saved
        print("     %s %s: exit %d in %.1f s (log %s)" % (action, os.path.basename(msi), code,
                                                       time.monotonic() - started, log), flush=True)
        return code, Prefix(self.s.prefix)

    def start_program(self, exe):
        """`exe` (a C: or Linux path) on the real clock, with a test report,
        as Session.start_clock starts the build's own."""
        s = self.s
        if os.path.exists(s.report_path):
            os.remove(s.report_path)
        env = dict(s.env)
        env["CORVANEL_TEST_REPORT"] = windows_path(s.report_path)
        s.offset = None
        s.clock = subprocess.Popen([s.loader, exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        s.processes.append(s.clock)
        report = s.wait_report()
        s.xid = s.xwindow()
        return report

    def check_window(self, exe, name):
        """The program at `exe` starts, shows its window titled Corvanel with
        corvanel-frame's frame of the second on show, and closes."""
        s = self.s
        try:
            report = self.start_program(exe)
        except (RuntimeError, AssertionError) as e:
            self.check(False, "%s: the program starts and shows its window" % name, str(e))
            return
        self.check(report.get("caption") == "Corvanel", "%s: the window is titled Corvanel" % name,
                   report.get("caption", ""))
        self.check_frame(report, name)
        self.check(s.close_clock() == 0, "%s: closing the window ends the program with exit code 0" % name)

    def check_entry(self, prefix, version, name, folder=INSTALL_FOLDER):
        """One uninstall entry named Corvanel, with `version`, the publisher,
        the site, the icon and the install `folder`, offering Repair but not
        Modify."""
        entries = prefix.entries()
        self.check(len(entries) == 1, "%s: there is one uninstall entry named Corvanel" % name, repr(sorted(entries)))
        if len(entries) != 1:
            return
        key, values = next(iter(entries.items()))
        got = {v: reg_text(values.get(v)) for v in ("DisplayVersion", "Publisher", "HelpLink", "URLInfoAbout")}
        want = {"DisplayVersion": version, "Publisher": PUBLISHER, "HelpLink": SITE_ADDRESS,
                "URLInfoAbout": SITE_ADDRESS}
        self.check(got == want, "%s: the entry carries version %s, publisher %s, help and about links %s" % (
            name, version, PUBLISHER, SITE_ADDRESS), "%s: %r" % (key, got))
        location = reg_text(values.get("InstallLocation"))
        self.check(location == folder, "%s: the entry's install location is %s" % (name, folder), repr(location))
        offers = (reg_dword(values.get("NoModify")), values.get("NoRepair"))
        self.check(offers == (1, None), "%s: the entry offers Repair but not Modify" % name,
                   "NoModify %r, NoRepair %r" % (values.get("NoModify"), values.get("NoRepair")))
        products = {k: v for k, v in prefix.keys(PRODUCT).items() if reg_text(v.get("ProductName")) == "Corvanel"}
        icons = [reg_text(v.get("ProductIcon")) for v in products.values()]
        self.check(len(icons) == 1 and digest(prefix.file(icons[0])) == digest(ICON),
                   "%s: the entry's icon (ARPPRODUCTICON) is the program's icon" % name, repr(icons))

    # --- the tests

    def test_install(self):
        s = self.s
        msi = self.package()
        size = os.path.getsize(msi)
        print("     %s: %d bytes" % (msi, size))
        self.check(size <= MAX_MSI_BYTES, "the package is at most 1.5 MB", "%d bytes" % size)
        built = file_version(s.require("Corvanel.exe"))
        files = {row["File"]: row for row in msi_table(msi, "File")}
        carried = files.get("CorvanelExe", {}).get("Version")
        self.check(built is not None and carried == built,
                   "the File table gives Corvanel.exe the file version of its version information, %s" % built,
                   repr(carried))
        s.wineserver("-k")
        before = Prefix(s.prefix)

        code, installed = self.msiexec("/i", msi, "install")
        self.check(code == 0, "msiexec /i /qn installs the package", "exit %d" % code)
        added = [p for p in installed.files if p not in before.files]
        folder = "Program Files/Corvanel/"
        program = folder + "Corvanel.exe"
        self.check(digest(os.path.join(s.prefix, "drive_c", program)) == digest(s.require("Corvanel.exe")),
                   "Corvanel.exe is in C:\\Program Files\\Corvanel, as built", repr(sorted(added)))
        links = [p for p in added if p.endswith(".lnk")]
        self.check(len(links) == 1 and re.search(r"/Start Menu/Programs/Corvanel\.lnk$", links[0]) is not None,
                   "a shortcut Corvanel is in the Start menu's Programs", repr(links))
        others = [p for p in added if p not in (folder, program) + tuple(links) and not p.startswith(INSTALLER_FOLDER)]
        self.check(not others, "nothing else is added but Windows Installer's own copies", repr(others))
        if links:
            target, workdir, icon, index, description = read_shortcut(os.path.join(s.prefix, "drive_c", links[0]))
            self.check(target == "C:\\Program Files\\Corvanel\\Corvanel.exe",
                       "the shortcut starts C:\\Program Files\\Corvanel\\Corvanel.exe", repr(target))
            self.check(workdir is not None and workdir.rstrip("\\") == "C:\\Program Files\\Corvanel",
                       "the shortcut starts it in its folder", repr(workdir))
            self.check(index == 0 and digest(installed.file(icon)) == digest(ICON),
                       "the shortcut shows the program's icon", "%r, index %d" % (icon, index))
            self.check(description == SHORTCUT_DESCRIPTION, "the shortcut's tooltip is " + SHORTCUT_DESCRIPTION,
                       repr(description))
        self.check_entry(installed, VERSION, "installed")

        self.check_window("C:\\Program Files\\Corvanel\\Corvanel.exe", "installed")

        s.wineserver("-k")
        ran = Prefix(s.prefix)
        code, again = self.msiexec("/i", msi, "install-again")
        self.check(code == 0, "installing the same package again succeeds", "exit %d" % code)
        self.check_entry(again, VERSION, "installed again")
        changed = differences(ran, again, lambda key: SOURCE_LIST.fullmatch(key.split(":", 1)[1]) is not None)
        self.check(not changed, "installing the same package again changes no file or registry value",
                   "\n".join(changed[:20]))

        code, removed = self.msiexec("/x", msi, "remove")
        self.check(code == 0, "msiexec /x /qn removes the package", "exit %d" % code)
        self.check(not removed.entries(), "no uninstall entry is left")
        left = left_after_removal(before, removed)
        self.check(not left, "removing leaves the prefix's files and registry as they were before installing",
                   "\n".join(left[:30]))

    def test_upgrade(self):
        s = self.s
        msi, newer = self.package(), self.package(version=next_version(VERSION))
        s.wineserver("-k")
        before = Prefix(s.prefix)
        code, first = self.msiexec("/i", msi, "upgrade-old")
        self.check(code == 0 and len(first.entries()) == 1, "the package installs", "exit %d" % code)
        code, upgraded = self.msiexec("/i", newer, "upgrade-new")
        self.check(code == 0, "the package a patch level newer installs over it", "exit %d" % code)
        self.check_entry(upgraded, next_version(VERSION), "upgraded")
        self.check(os.path.isfile(os.path.join(s.prefix, "drive_c", "Program Files", "Corvanel", "Corvanel.exe")),
                   "upgraded: Corvanel.exe is in place")
        code, refused = self.msiexec("/i", msi, "downgrade")
        self.check(code != 0, "the older package is refused over the newer", "exit %d" % code)
        entries = refused.entries()
        self.check([reg_text(v.get("DisplayVersion")) for v in entries.values()] == [next_version(VERSION)],
                   "after the refusal the one entry is still the newer version's", repr(entries))
        code, removed = self.msiexec("/x", newer, "upgrade-remove")
        left = left_after_removal(before, removed)
        self.check(code == 0 and not left, "removing the newer leaves nothing of either", "exit %d\n%s" % (
            code, "\n".join(left[:30])))

    def test_other_build(self):
        s = self.s
        if s.bits != 64:
            print("     the other build's package replacing this one's is checked in the 64-bit prefix")
            return
        x86, x64 = self.package("x86"), self.package("x64")
        s.wineserver("-k")
        before = Prefix(s.prefix)
        code, first = self.msiexec("/i", x86, "other-x86")
        self.check(code == 0 and os.path.isfile(os.path.join(s.prefix, "drive_c", "Program Files (x86)", "Corvanel",
                                                             "Corvanel.exe")),
                   "the 32-bit package installs into C:\\Program Files (x86)\\Corvanel", "exit %d" % code)
        self.check_entry(first, VERSION, "32-bit", "C:\\Program Files (x86)\\Corvanel\\")
        code, replaced = self.msiexec("/i", x64, "other-x64")
        self.check(code == 0, "the 64-bit package installs over it", "exit %d" % code)
        self.check_entry(replaced, VERSION, "replaced")
        gone = [p for p in replaced.files if p.startswith("Program Files (x86)/Corvanel")]
        self.check(not gone, "nothing of the 32-bit package is left in C:\\Program Files (x86)", repr(gone))
        code, removed = self.msiexec("/x", x64, "other-remove")
        left = left_after_removal(before, removed)
        self.check(code == 0 and not left, "removing it leaves nothing of either", "exit %d\n%s" % (
            code, "\n".join(left[:30])))

    def test_portable(self):
        s = self.s
        width = "win64" if s.bits == 64 else "win32"
        path = os.path.join(s.build, "Corvanel-%s-%s.zip" % (VERSION, width))
        if not self.check(os.path.isfile(path), "the portable zip is built",
                          "%s: cmake --build --preset %s --target portable" % (path, width)):
            return
        print("     %s: %d bytes" % (path, os.path.getsize(path)))
        folder = "Corvanel-%s-%s/" % (VERSION, width)
        with zipfile.ZipFile(path) as z:
            names = z.namelist()
            self.check(names == [folder + "Corvanel.exe", folder + "README.txt"],
                       "the zip holds Corvanel.exe and README.txt in a folder %s" % folder, repr(names))
            readme = z.read(folder + "README.txt").decode("ascii", "replace") if folder + "README.txt" in names else ""
            self.check(readme.startswith("Corvanel %s for %d-bit Windows" % (VERSION, s.bits)) and SITE_ADDRESS in readme,
                       "README.txt names the program, its version, its width and the site", readme[:80])
            unpacked = os.path.join(WORK, "portable-win%d" % s.bits)
            shutil.rmtree(unpacked, ignore_errors=True)
            z.extractall(unpacked)
        exe = os.path.join(unpacked, folder, "Corvanel.exe")
        self.check(digest(exe) == digest(s.require("Corvanel.exe")), "the zip's Corvanel.exe is the build's")
        self.check_window(windows_path(exe), "portable")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bits", type=int, choices=(32, 64), required=True)
    parser.add_argument("tests", nargs="*", help="test methods of PackageTest to run alone")
    args = parser.parse_args()
    # A prefix of its own, which the tests install into and remove from.
    return run_cases("package_test", "%d-bit" % args.bits, args.bits, "-package", [PackageTest], args.tests)


if __name__ == "__main__":
    sys.exit(main())
