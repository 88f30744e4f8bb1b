#!/bin/bash
# Instructions of one engine frame of play against one bare Chipmunk step with the same turns,
# counted by callgrind (repeatable, unlike the clock): the measured frames of
# `tiltorbit_bench --quick --ratio` (30,000 each; the engine's warm-up past the title is left out).
# Usage: bench/instructions.sh [build folder, default build]. About 20 s.
set -euo pipefail
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$out/cg" \
  --toggle-collect='bench::GameLoop::timedFrame*' --toggle-collect='bench::BareSpace::step*' \
  "$build/bench/tiltorbit_bench" --quick --ratio >/dev/null 2>&1
callgrind_annotate --tree=caller --inclusive=yes --threshold=100 --auto=no "$out/cg" | python3 -c '
import re, sys
# Per function: inclusive instructions (its "*" line) and calls (the sum over its "<" lines).
incl, calls, pending = {}, {}, 0
for line in sys.stdin:
    m = re.match(r"\s*([\d,]+) \([^)]*\)\s+([<*])\s+(.*)$", line)
    if not m:
        pending = 0
        continue
    n, kind, rest = int(m.group(1).replace(",", "")), m.group(2), m.group(3)
    if kind == "<":
        c = re.search(r"\(([\d,]+)x\)", rest)
        pending += int(c.group(1).replace(",", "")) if c else 0
    else:
        name = re.sub(r" \[.*$", "", rest)
        incl[name], calls[name], pending = n, pending, 0
def find(part):
    return next(k for k in incl if part in k)
frame, player, bare = find("GameLoop::timedFrame"), find("TimedPlayer::collect"), find("BareSpace::step")
engine = (incl[frame] - incl[player]) / calls[frame]
step = incl[bare] / calls[bare]
print("engine frame of play: %.0f instructions (%d frames, the player left out)" % (engine, calls[frame]))
print("bare Chipmunk step:   %.0f instructions (%d steps)" % (step, calls[bare]))
print("engine frame / bare step, instructions: %.3f" % (engine / step))
'
