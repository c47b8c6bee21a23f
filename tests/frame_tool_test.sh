#!/usr/bin/env bash
# corvanel-frame: good arguments give the frame; every bad one gives a
# one-line message, a non-zero exit and no output file.
# usage: frame_tool_test.sh path/to/corvanel-frame
set -u
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The good path: a 24-bit bitmap of the right size, and the same frame
# again from the built-in face given as a file.
"$tool" --time 10:08:37 --size 241x187 --out "$dir/a.bmp" || fail "good arguments exited $?"
[ "$(stat -c %s "$dir/a.bmp" 2>/dev/null)" = $((54 + 187 * ((241 * 3 + 3) / 4 * 4))) ] || fail "a.bmp has the wrong size"
"$tool" --time 00:00:00 --size 320x320 --out "$dir/face.bmp" || fail "midnight exited $?"
"$tool" --time 10:08:37 --size 241x187 --face "$dir/face.bmp" --out "$dir/b.bmp" || fail "--face exited $?"
cmp -s "$dir/a.bmp" "$dir/b.bmp" && fail "a face with hands drawn on it gave the plain frame"

# One rule picks the face for a size: the plain picture up to 320 device
# pixels, the one twice as large above. --face forces one picture, scaled by
# the same rule, so forcing the picture the rule picks changes nothing.
assets=$(cd "$(dirname "$0")/../assets" && pwd)
for c in "200x150|face.bmp|same" "320x320|face.bmp|same" "480x480|face@2x.bmp|same" "400x560|face@2x.bmp|same" \
         "480x480|face.bmp|differ" "321x320|face.bmp|differ"; do
  IFS='|' read -r size face want <<< "$c"
  "$tool" --time 10:08:37 --size "$size" --out "$dir/rule.bmp" || fail "--size $size exited $?"
  "$tool" --time 10:08:37 --size "$size" --face "$assets/$face" --out "$dir/forced.bmp" || fail "--face $face exited $?"
  if cmp -s "$dir/rule.bmp" "$dir/forced.bmp"; then got=same; else got=differ; fi
  [ "$got" = "$want" ] || fail "at $size the clock's face and --face $face $got, want $want"
done

printf 'BM garbage' > "$dir/bad.bmp"
head -c 1000 "$dir/face.bmp" > "$dir/short.bmp"
mkdir "$dir/ro" && chmod 555 "$dir/ro"

# want-exit|arguments (the output is always $dir/out.bmp unless given)
cases=(
  "2|--time 24:00:00 --size 320x320"
  "2|--time 12:60:00 --size 320x320"
  "2|--time 12:00:60 --size 320x320"
  "2|--time 1:2:3 --size 320x320"
  "2|--time 12:00 --size 320x320"
  "2|--time ab:cd:ef --size 320x320"
  "2|--time 12:00:00 --size 0x0"
  "2|--time 12:00:00 --size 0x320"
  "2|--time 12:00:00 --size 320x0"
  "2|--time 12:00:00 --size 16385x10"
  "2|--time 12:00:00 --size -5x10"
  "2|--time 12:00:00 --size 4294967616x320"
  "2|--time 12:00:00 --size 320"
  "2|--time 12:00:00 --size 320x320x3"
  "2|--time 12:00:00 --size +320x320"
  "2|--time 12:00:00 --size ' 320x320'"
  "2|--size 320x320"
  "2|--time 12:00:00"
  "2|--time 12:00:00 --size 320x320 --bogus 1"
  "2|--time"
  "1|--time 12:00:00 --size 320x320 --face $dir/missing.bmp"
  "1|--time 12:00:00 --size 320x320 --face $dir/bad.bmp"
  "1|--time 12:00:00 --size 320x320 --face $dir/short.bmp"
  "1|--time 12:00:00 --size 320x320 --face $dir"
)
for c in "${cases[@]}"; do
  want=${c%%|*}
  args=${c#*|}
  rm -f "$dir/out.bmp"
  eval "\"$tool\" $args --out \"$dir/out.bmp\"" > /dev/null 2> "$dir/err"
  got=$?
  [ "$got" = "$want" ] || fail "$args: exit $got, want $want"
  [ -e "$dir/out.bmp" ] && fail "$args: left an output file"
  [ "$(wc -l < "$dir/err")" = 1 ] || [ "$want" = 2 ] || fail "$args: not one line on stderr: $(cat "$dir/err")"
  grep -q '^corvanel-frame: ' "$dir/err" || fail "$args: message does not name the tool"
done

# An output that cannot be written: exit 1 and nothing left behind.
if [ "$(id -u)" != 0 ]; then
  "$tool" --time 12:00:00 --size 10x10 --out "$dir/ro/out.bmp" 2> /dev/null && fail "read-only directory accepted"
  [ -z "$(ls -A "$dir/ro")" ] || fail "read-only directory got a file"
fi
"$tool" --time 12:00:00 --size 10x10 --out "$dir/nodir/out.bmp" 2> /dev/null
[ $? = 1 ] || fail "missing directory: want exit 1"
# Never replaces what is not a plain file.
mkfifo "$dir/fifo"
"$tool" --time 12:00:00 --size 10x10 --out "$dir/fifo" 2> /dev/null
[ $? = 1 ] && [ -p "$dir/fifo" ] || fail "a pipe as output: want exit 1 and the pipe left alone"
[ -z "$(ls "$dir" | grep 'fifo\.')" ] || fail "a pipe as output left a temporary file"

echo "$(( ${#cases[@]} + 12 - failures )) passed, $failures failed"
[ "$failures" = 0 ]
