#!/bin/bash
# Instructions of one engine frame of play against one bare Chipmunk step with the same turns,
# counted by callgrind (repeatable, unlike the clock): the chunks that `tiltorbit_bench --quick
# --ratio` times (bench::engineChunk and bench::bareChunk, the same frames on both sides; the
# first run that records the player's input and the warm-up are left out).
# Usage: bench/instructions.sh [build folder, default build]. About 30 s.
set -euo pipefail
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
  --toggle-collect='bench::engineChunk*' --toggle-collect='bench::bareChunk*' \
  "$build/bench/tiltorbit_bench" --quick --ratio >"$out/table" 2>/dev/null
# The frames each side stepped: the row "chunks of frames timed" reads "C x F".
frames=$(awk -F'|' '/chunks of frames timed/ { split($3, n, " x "); print n[1] * n[2]; exit }' "$out/table")
[ -n "$frames" ] || { echo "instructions.sh: the bench printed no chunk row" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 --auto=no "$out/cg" | python3 -c '
import re, sys
frames = int(sys.argv[1])
incl = {}
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) \([^)]*\)\s+(?:\*\s+)?(\S.*)$", line)
    if m:
        name = re.sub(r" \[.*$", "", m.group(2))
        incl.setdefault(name, int(m.group(1).replace(",", "")))
def find(part):
    return next(v for k, v in incl.items() if part in k)
engine, bare = find("bench::engineChunk"), find("bench::bareChunk")
print("engine frame of play: %.0f instructions (%d frames)" % (engine / frames, frames))
print("bare Chipmunk step:   %.0f instructions (%d steps)" % (bare / frames, frames))
print("engine frame / bare step, instructions: %.3f" % (engine / bare))
' "$frames"
