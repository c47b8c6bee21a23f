#!/usr/bin/env bash
# Runs the frame benchmarks five times and prints the steady tick and the
# whole frame drawn afresh as multiples of one surface copy, from the medians.
# Goals: tick <= 0.5 x memcpy, whole frame <= 1.3 x memcpy.
# usage: bench/run.sh [BUILD_DIR] [benchmark options...]   (default build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
[ $# -gt 0 ] && shift
bench=$build/corvanel-bench
[ -x "$bench" ] || { echo "run.sh: $bench: not built (cmake --build $build --target corvanel-bench)" >&2; exit 1; }
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
# Repetitions interleaved at random, so a busy spell of the machine does not
# land on one benchmark alone.
"$bench" --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true --benchmark_out="$csv" --benchmark_out_format=csv "$@"
# Medians in nanoseconds of CPU time (a busy machine stretches real time
# more), whatever unit each was reported in.
awk -F, '
  $1 ~ /_median"$/ {
    name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
    scale = ($5 == "us") ? 1e3 : ($5 == "ms") ? 1e6 : ($5 == "s") ? 1e9 : 1
    t[name] = $4 * scale
  }
  END {
    if (!("BM_SurfaceMemcpy" in t) || t["BM_SurfaceMemcpy"] <= 0) { print "run.sh: no memcpy median"; exit 1 }
    m = t["BM_SurfaceMemcpy"]
    printf "\nmedians: geometry %.0f ns, full %.0f ns, tick %.0f ns, memcpy %.0f ns\n", t["BM_Geometry"], t["BM_DrawWhole"], t["BM_TickDamaged"], m
    printf "tick / memcpy = %.2f (goal <= 0.5)\n", t["BM_TickDamaged"] / m
    printf "full / memcpy = %.2f (goal <= 1.3)\n", t["BM_DrawWhole"] / m
  }' "$csv"
