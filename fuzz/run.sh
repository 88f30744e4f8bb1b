#!/usr/bin/env bash
# Builds the fuzz targets (preset `fuzz`, build-fuzz/), replays every input that once crashed
# (fuzz/crashes/<target>/) and the seed corpus (fuzz/corpus/<target>/), then fuzzes each target
# for SECONDS, PARALLEL targets at a time. A crash stops the run with the input saved under
# build-fuzz/artifacts/<target>/. The corpus grown while fuzzing stays in build-fuzz/corpus/
# and is used again next time.
#
#   fuzz/run.sh [SECONDS] [TARGET...]     SECONDS per target (default 60; 0: replay only)
#   PARALLEL=2 (default) targets fuzzed at once; each fuzzer runs on one core
#   JOBS (default PARALLEL) compile jobs for the build
#   TARGET: script, options, store, shape_cache (default: all four)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(script options store shape_cache)
fi
parallel="${PARALLEL:-2}"
build="$root/build-fuzz"

"$root/scripts/setup.sh"  # clang and libFuzzer among the test packages
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${JOBS:-$parallel}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=0
for t in "${targets[@]}"; do
  inputs=()
  for f in "fuzz/crashes/$t"/* "fuzz/corpus/$t"/*; do
    [ -f "$f" ] && inputs+=("$f")
  done
  log="$build/replay-$t.log"
  if ! "$build/fuzz/fuzz_$t" "${inputs[@]}" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz: replaying fuzz/crashes/$t and fuzz/corpus/$t fails with fuzz_$t (log: $log)" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "fuzz: replayed the crash and seed inputs of ${targets[*]}" >&2
if [ "$seconds" -eq 0 ]; then
  exit 0
fi

# One fuzzer per target, PARALLEL at a time; each writes its log and any crashing input under
# build-fuzz/.
fuzz_one() {
  local t="$1"
  local corpus="$build/corpus/$t" artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  local dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  # Inputs up to 64 KB: store files larger than one read of the file layer.
  "$build/fuzz/fuzz_$t" "${dict[@]}" -max_len=65536 -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1
}

pids=()
names=()
wait_all() {
  local i
  for i in "${!pids[@]}"; do
    if wait "${pids[$i]}"; then
      local runs
      runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-${names[$i]}.log" |
        grep -o '[0-9]*$' || true)"
      echo "fuzz: ${names[$i]}: ${runs:-?} runs in ${seconds} s, no crash" >&2
    else
      tail -n 60 "$build/fuzz-${names[$i]}.log" >&2
      echo "fuzz: ${names[$i]} crashed; the input is in $build/artifacts/${names[$i]}/." \
        "Fix the fault, then add the input to fuzz/crashes/${names[$i]}/." >&2
      failed=1
    fi
  done
  pids=()
  names=()
}
for t in "${targets[@]}"; do
  fuzz_one "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait_all
  fi
done
wait_all
exit "$failed"
