#!/usr/bin/env python3
"""The two Corvanel.exe files as files: PE format and machine, GUI
subsystem, only system DLLs imported, the icon, the version information,
the manifest, and the size. Needs objdump (binutils-mingw-w64), wrestool and
icotool (icoutils). Exit 0 passed, 1 failed."""

import os
import re
import struct
import subprocess
import sys
import tempfile

from pe_resources import parse_version_node, resource

SOURCE = os.environ.get("CORVANEL_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
SITE_ADDRESS = os.environ.get("CORVANEL_SITE_ADDRESS", "https://www.corvanel.example")
NOTICE = os.environ.get("CORVANEL_NOTICE", "\u00a9 2026 The Corvanel developers")
MAX_BYTES = 1_500_000

# What every Windows has; nothing of the compiler's runtime may be left to a DLL.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll",
               "comctl32.dll", "advapi32.dll", "msvcrt.dll", "shlwapi.dll", "uxtheme.dll"}

BUILDS = [
    # preset, objdump, file format, optional-header magic
    ("win32", "i686-w64-mingw32-objdump", "pei-i386", "010b"),
    ("win64", "x86_64-w64-mingw32-objdump", "pei-x86-64", "020b"),
]

failures = []


def check(ok, what, detail=""):
    print(("ok   " if ok else "FAIL ") + what + ("" if ok or not detail else ": " + detail), flush=True)
    if not ok:
        failures.append(what)
    return ok


def check_version(preset, exe):
    data = resource(exe, 16, 1)
    if not check(len(data) > 0, preset + ": has version information"):
        return
    key, value, children, _ = parse_version_node(data, 0)
    check(key == "VS_VERSION_INFO", preset + ": version root is VS_VERSION_INFO", key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIIIII", value, 0)
    check(signature == 0xFEEF04BD, preset + ": fixed file information present")
    check((file_ms, file_ls) == (0x00010000, 0) and (product_ms, product_ls) == (0x00010000, 0),
          preset + ": file and product version 1.0.0.0",
          "%08x.%08x / %08x.%08x" % (file_ms, file_ls, product_ms, product_ls))
    strings, translation = {}, None
    for ckey, _, cchildren, _ in children:
        if ckey == "StringFileInfo":
            for table_key, _, entries, _ in cchildren:
                for name, text, _, _ in entries:
                    strings[(table_key, name)] = text.decode("utf-16-le").rstrip("\0")
        if ckey == "VarFileInfo":
            for vkey, vvalue, _, _ in cchildren:
                if vkey == "Translation":
                    translation = struct.unpack_from("<HH", vvalue, 0)
    expected = {"ProductName": "Corvanel", "FileDescription": "Windows Corvanel", "CompanyName": SITE_ADDRESS,
                "LegalCopyright": NOTICE, "FileVersion": "1.0.0.0", "ProductVersion": "1.0.0.0"}
    for name, text in expected.items():
        got = strings.get(("040904E4", name), strings.get(("040904e4", name)))
        check(got == text, "%s: %s is %r" % (preset, name, text), repr(got))
    check(translation == (0x0409, 1252), preset + ": translation U.S. English, code page 1252", repr(translation))


def check_icon(preset, exe):
    names = subprocess.run(["wrestool", "-l", "--type=14", exe], capture_output=True, text=True).stdout
    check("--name='MAINICON'" in names, preset + ": group icon MAINICON", names.strip())
    with tempfile.TemporaryDirectory() as tmp:
        ico = os.path.join(tmp, "main.ico")
        with open(ico, "wb") as f:
            f.write(subprocess.run(["wrestool", "-x", "--type=14", "--name=MAINICON", exe], capture_output=True).stdout)
        listing = subprocess.run(["icotool", "-l", ico], capture_output=True, text=True).stdout.splitlines()
    first = listing[0] if listing else ""
    check("--width=32 --height=32 --bit-depth=4" in first, preset + ": MAINICON's first image is 32 x 32 in 16 colours",
          first)


def check_large_face(preset, exe):
    """The face at twice the size rides as a 640 x 640 8-bit RGB PNG with no
    chunk but IHDR, IDAT and IEND: no gamma or colour profile for a decoder
    to apply, so it decodes to the bitmap's bytes."""
    data = resource(exe, 10, "FACE2X")
    if not check(data[:8] == b"\x89PNG\r\n\x1a\n", preset + ": RCDATA FACE2X is a PNG", repr(data[:8])):
        return
    chunks, pos = [], 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        chunks.append((kind.decode("latin-1"), data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    kinds = [k for k, _ in chunks]
    check(kinds[0] == "IHDR" and kinds[-1] == "IEND" and set(kinds) == {"IHDR", "IDAT", "IEND"},
          preset + ": the PNG holds IHDR, IDAT and IEND only", ", ".join(kinds))
    check(chunks[0][1][:10] == struct.pack(">IIBB", 640, 640, 8, 2), preset + ": the PNG is 640 x 640, 8-bit RGB",
          chunks[0][1].hex())
    print("     %s: the larger face takes %d bytes" % (exe, len(data)))


def check_manifest(preset, exe):
    text = resource(exe, 24, 1).decode("utf-8", "replace")
    check('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' in text.replace("\n", " ").replace("  ", " ")
          or re.search(r'name="Microsoft\.Windows\.Common-Controls"\s+version="6\.0\.0\.0"', text) is not None,
          preset + ": manifest asks for common controls 6")
    check("PerMonitorV2" in text and "true/pm" in text, preset + ": manifest declares per-monitor DPI awareness")


def check_build(preset, objdump, file_format, magic):
    exe = os.path.join(SOURCE, "build-" + preset, "Corvanel.exe")
    if not check(os.path.isfile(exe), preset + ": %s is built" % exe,
                 "missing: cmake --preset %s && cmake --build --preset %s" % (preset, preset)):
        return
    headers = subprocess.run([objdump, "-p", exe], capture_output=True, text=True).stdout
    check("file format " + file_format in headers, preset + ": format " + file_format)
    check(re.search(r"^Magic\s+" + magic, headers, re.M) is not None, preset + ": optional header magic " + magic)
    check(re.search(r"^Subsystem\s+00000002", headers, re.M) is not None, preset + ": GUI subsystem")
    dlls = sorted({d.lower() for d in re.findall(r"DLL Name: (\S+)", headers)})
    check(bool(dlls) and set(dlls) <= SYSTEM_DLLS, preset + ": imports only system DLLs", ", ".join(dlls))
    size = os.path.getsize(exe)
    print("     %s: %d bytes" % (exe, size))
    check(size < MAX_BYTES, preset + ": smaller than 1.5 MB", "%d bytes" % size)
    check_icon(preset, exe)
    check_large_face(preset, exe)
    check_version(preset, exe)
    check_manifest(preset, exe)


def main():
    for build in BUILDS:
        check_build(*build)
    print("pe_check: " + ("passed" if not failures else "%d failed" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
