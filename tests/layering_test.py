#!/usr/bin/env python3
"""Who may include whom, where the include paths cannot say it.

The build lets each folder see only the folders it uses; this looks after
what no include path holds back: the system headers of Qt and Windows, and
quoted includes that would resolve beside the including file instead.
Prints file:line for every include out of place; exit 1 if there is any.
"""
import fnmatch
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')
SOURCES = ('.h', '.cpp', '.in', '.rc')
QT = re.compile(r'Q\w*(/|$)')
WINDOWS = re.compile(r'(win\w*|commctrl|commdlg|shellapi|shlobj|shlwapi|objbase|ole2|oleacc|initguid|uxtheme|dwmapi|mmsystem)\.h$', re.I)
QT_MAY = ('app/qt/*', 'tools/*', 'tests/gui/*', 'bench/plain_*')
WINDOWS_MAY = ('app/win32/*', 'tests/win32/*', 'tests/gdi_reference/*', 'bench/win32_baseline.cpp')


def within(path, patterns):
    return any(fnmatch.fnmatchcase(path, p) for p in patterns)


def core(path):
    """render/, link/ and app/ without its hosts: the portable core."""
    folder = path.rsplit('/', 1)[0]
    return folder == 'app' or folder.split('/')[0] in ('render', 'link')


def complaint(root, path, bracket, name):
    if bracket == '"':
        # A quoted name is found beside the including file first, past the
        # build's include paths, so it is always spelled from the top.
        top = name.split('/')[0]
        if '/' not in name or '..' in name.split('/') or not os.path.isdir(os.path.join(root, top)):
            return f'"{name}" is not spelled from the top of the tree, as "render/frame.h" is'
        return None
    if QT.match(name) and not within(path, QT_MAY):
        return f'<{name}> is Qt, which belongs in app/qt/ (and tools/, tests/gui/, bench/plain_*)'
    if WINDOWS.match(name) and not within(path, WINDOWS_MAY):
        return f'<{name}> is Windows, which belongs in app/win32/ (and tests/win32/, tests/gdi_reference/, bench/win32_baseline.cpp)'
    # The standard library's headers have plain lower-case names: no dot, no folder.
    if core(path) and not re.fullmatch(r'[a-z_]+', name):
        return f'<{name}> is not the standard library, all that {path.split("/")[0]}/ may use beside its own folders'
    return None


def main():
    if len(sys.argv) != 2:
        print('usage: layering_test.py SOURCE_DIR', file=sys.stderr)
        return 2
    root = sys.argv[1]
    faults = 0
    for folder, dirs, files in os.walk(root):
        # Hidden folders and build trees inside the source tree are not sources.
        dirs[:] = sorted(d for d in dirs if not d.startswith('.')
                         and not os.path.exists(os.path.join(folder, d, 'CMakeCache.txt')))
        for file in sorted(files):
            if not file.endswith(SOURCES):
                continue
            full = os.path.join(folder, file)
            path = os.path.relpath(full, root).replace(os.sep, '/')
            with open(full, encoding='utf-8', errors='replace') as text:
                for number, line in enumerate(text, 1):
                    match = INCLUDE.match(line)
                    reason = match and complaint(root, path, *match.groups())
                    if reason:
                        print(f'{path}:{number}: {reason}')
                        faults += 1
    if faults:
        print(f'layering_test.py: {faults} include(s) out of place', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
