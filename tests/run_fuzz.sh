#!/usr/bin/env bash
# Fuzzes the BMP reader for a bounded time with clang's libFuzzer under ASan
# and UBSan, from a seed corpus of the committed faces and a few small
# bitmaps made here. Exits non-zero when the fuzzer finds a crash (its
# input is left as crash-* in the output folder).
# usage: tests/run_fuzz.sh SECONDS [OUTPUT_DIR]   (default build/fuzz)
set -euo pipefail
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [OUTPUT_DIR]" >&2
  exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${2:-$root/build/fuzz}" && cd "${2:-$root/build/fuzz}" && pwd)
cxx=${CXX_FUZZ:-clang++}
command -v "$cxx" >/dev/null || { echo "run_fuzz.sh: $cxx not found (tools/deps.sh installs clang)" >&2; exit 1; }

echo "run_fuzz.sh: building $out/bmp_fuzz"
"$cxx" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Wall -Wextra -Werror -I"$root" \
  "$root/tests/bmp_fuzz.cpp" "$root/render/bmp.cpp" "$root/render/surface.cpp" -o "$out/bmp_fuzz.new"
mv "$out/bmp_fuzz.new" "$out/bmp_fuzz"

# Seeds: the committed faces, then small bitmaps of each accepted layout.
seeds=$out/seeds
rm -rf "$seeds" && mkdir -p "$seeds"
for f in "$root/assets/face.bmp" "$root/assets/face@2x.bmp"; do
  [ -f "$f" ] && cp "$f" "$seeds/"
done
le() {  # value bytes: little-endian, as printf escapes
  local v=$1 n=$2 i
  for ((i = 0; i < n; i++)); do printf '\\x%02x' $(((v >> (8 * i)) & 255)); done
}
# bitmap NAME WIDTH HEIGHT BITS INFO_SIZE: a valid bitmap, pixels 0x01, 0x02, ...
bitmap() {
  local name=$1 w=$2 h=$3 bits=$4 info=$5
  local absh=$((h < 0 ? -h : h))
  local stride=$((((w * bits + 31) / 32) * 4))
  local pixels=$((stride * absh)) offset=$((14 + info))
  local extra=$((info - 40)) hdr body="" i
  hdr="BM$(le $((offset + pixels)) 4)$(le 0 4)$(le $offset 4)$(le "$info" 4)$(le "$w" 4)$(le $((h & 0xFFFFFFFF)) 4)"
  hdr+="$(le 1 2)$(le "$bits" 2)$(le 0 4)$(le $pixels 4)$(le 2835 4)$(le 2835 4)$(le 0 4)$(le 0 4)"
  for ((i = 0; i < extra; i++)); do body+='\x00'; done
  for ((i = 0; i < pixels; i++)); do body+=$(printf '\\x%02x' $(((i + 1) & 255))); done
  printf "$hdr$body" > "$seeds/$name.bmp"
}
bitmap one-pixel-24 1 1 24 40
bitmap odd-width-24 3 2 24 40
bitmap top-down-24 5 -3 24 40
bitmap bottom-up-32 2 2 32 40
bitmap top-down-32 3 -2 32 40
bitmap v5-header-24 2 2 24 124

corpus=$out/corpus
mkdir -p "$corpus"
echo "run_fuzz.sh: fuzzing for ${seconds}s, corpus $corpus"
cd "$out"
status=0
"$out/bmp_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/" "$corpus" "$seeds" > "$out/fuzz.log" 2>&1 || status=$?
tail -n 12 "$out/fuzz.log"
if [ $status -ne 0 ]; then
  echo "run_fuzz.sh: the fuzzer failed (exit $status); see $out/fuzz.log and $out/crash-*" >&2
  exit 1
fi
echo "run_fuzz.sh: no crash in ${seconds}s"
