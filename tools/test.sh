#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds everything and runs
# every test: the unit tests plain and under ASan+UBSan, the comparison with
# Wine's GDI, the real windows under Xvfb, the Windows builds, a bounded fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash tools/deps.sh test

echo "== build (Release, warnings are errors)"
# Every option this build relies on: the run command sets the same tree to
# the program alone.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANEL_QT=ON -DCORVANEL_TESTS=ON -DCORVANEL_BENCH=ON -DCORVANEL_ART_TOOLS=ON
cmake --build build -j "$jobs"

if [ -f CMakePresets.json ] && grep -q '"win64"' CMakePresets.json; then
  for preset in win64 win32; do
    echo "== build ($preset)"
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$jobs"
    # The installer and the portable zip, which the Wine tests install and unpack.
    cmake --build --preset "$preset" -j "$jobs" --target msi portable
  done
fi

echo "== build (unit tests under ASan+UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANEL_SANITIZE=ON \
  -DCORVANEL_QT=OFF -DCORVANEL_TESTS=ON -DCORVANEL_BENCH=OFF -DCORVANEL_ART_TOOLS=OFF
cmake --build build-asan -j "$jobs" --target corvanel-unit-tests

status=0
echo "== unit tests under ASan+UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -R '^' -L unit --output-on-failure -j "$jobs" || status=1

if [ -x tests/run_fuzz.sh ]; then
  echo "== fuzzing the BMP reader (bounded)"
  bash tests/run_fuzz.sh "${CORVANEL_FUZZ_SECONDS:-60}" || status=1
fi

echo "== all tests"
ctest --test-dir build --output-on-failure --timeout 900 || status=1
exit $status
