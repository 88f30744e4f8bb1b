#!/usr/bin/env bash
# Runs the headless game under valgrind's memcheck, which sees reads and writes out of bounds
# inside the libraries too (Chipmunk, SDL), where the sanitizers cannot look: a scripted game
# cycle with a screenshot (none with --no-screenshot, for a build without SDL), then autoplayed
# games in both modes. Fails on the first error.
# Usage: memcheck.sh BINARY ASSETS_DIR SCRIPT [--screenshot|--no-screenshot]
set -u
binary=$1 assets=$2 script=$3 shot=${4:---screenshot}
if ! command -v valgrind >/dev/null; then
  echo "valgrind not installed; skipping"
  exit 0
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {
  if ! valgrind --quiet --error-exitcode=9 --leak-check=no "$binary" --headless --assets "$assets" \
       "$@" >/dev/null 2>"$out/log"; then
    cat "$out/log"
    echo "memcheck failed: tiltorbit --headless $*"
    exit 1
  fi
}
if [ "$shot" = --no-screenshot ]; then
  run --frames 600 --seed 1 --script "$script"
else
  run --frames 600 --seed 1 --script "$script" --screenshot "$out/shot.png"
fi
run --frames 6000 --seed 3 --autoplay-mode 1
run --frames 6000 --seed 4 --autoplay
echo "memcheck: no errors"
