#!/usr/bin/env bash
# From a fresh Debian 12 checkout to a running game: installs only what playing needs, builds only
# the game and its assets (in build-play/, without tests or benchmarks), and starts it. Arguments
# go to the game (e.g. scripts/play.sh --headless --frames 120 --trace -).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-play"
"$root/scripts/setup.sh" play
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DTILT_BUILD_BENCH=OFF >&2
cmake --build "$build" -j"$(nproc)" --target tiltorbit >&2
exec "$build/tiltorbit" "$@"
