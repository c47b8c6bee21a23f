#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds everything and runs
# every test: the unit tests plain and under ASan+UBSan, the comparison with
# Wine's GDI, the real windows under Xvfb, the Windows builds, a bounded fuzz.
# The four build trees build side by side; the sanitizer tests and the fuzz
# run beside the main tests, which run as many at once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash tools/deps.sh test
logs=build-logs
rm -rf "$logs" && mkdir -p "$logs"

# Runs "$@" in the background with its output in $logs/NAME.log; `finish`
# waits for it, prints the log and says whether it passed.
declare -A pids
start() {
  local name=$1
  shift
  "$@" > "$logs/$name.log" 2>&1 &
  pids[$name]=$!
}
finish() {
  local name=$1 rc=0
  wait "${pids[$name]}" || rc=$?
  echo "== $name"
  cat "$logs/$name.log"
  [ $rc -eq 0 ] || echo "== $name failed (exit $rc)"
  return $rc
}

echo "== configure"
# Every option this build relies on: the run command sets the same tree to
# the program alone.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCORVANEL_QT=ON -DCORVANEL_TESTS=ON -DCORVANEL_BENCH=ON -DCORVANEL_ART_TOOLS=ON > "$logs/configure.log"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANEL_SANITIZE=ON \
  -DCORVANEL_QT=OFF -DCORVANEL_TESTS=ON -DCORVANEL_BENCH=OFF -DCORVANEL_ART_TOOLS=OFF >> "$logs/configure.log"
presets=(win64 win32)
for preset in "${presets[@]}"; do cmake --preset "$preset" >> "$logs/configure.log"; done

echo "== build: Release (warnings are errors), ${presets[*]} with their packages, the unit tests under ASan+UBSan"
start build cmake --build build -j "$jobs"
start build-asan cmake --build build-asan -j "$jobs" --target corvanel-unit-tests corvanel-alloc-test
for preset in "${presets[@]}"; do
  # With the installer and the portable zip, which the Wine tests install and unpack.
  start "build-$preset" cmake --build --preset "$preset" -j "$jobs" --target all msi portable
done
status=0
finish build-asan || status=1

# Beside the main tests: they take a core each, the main tests the rest.
if [ $status -eq 0 ]; then
  start asan-tests env ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan -L unit --output-on-failure -j 2
fi
start fuzz bash tests/run_fuzz.sh "${CORVANEL_FUZZ_SECONDS:-60}"

built=0
finish build || built=1
for preset in "${presets[@]}"; do finish "build-$preset" || built=1; done
if [ $built -eq 0 ]; then
  echo "== all tests ($jobs at once)"
  started=$(date +%s.%N)
  ctest --test-dir build --output-on-failure --timeout 900 -j "$jobs" --output-junit "$PWD/$logs/ctest.xml" || status=1
  python3 tools/ctest_times.py "$logs/ctest.xml" "$started" || true
else
  status=1
fi
[ -z "${pids[asan-tests]:-}" ] || finish asan-tests || status=1
finish fuzz || status=1
exit $status
