#!/usr/bin/env bash
# Configures and builds tiltorbit in BUILD_DIR (default: build/ at the top of the repository).
# Extra arguments go to the configure step (e.g. -DTILT_SANITIZE=ON).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" -j"$jobs"
