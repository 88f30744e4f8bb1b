#!/usr/bin/env bash
# From a fresh Debian 12 checkout to a tested build: installs what is missing, builds everything
# (game, tools, tests, benchmarks) and runs the whole test suite.
# BUILD_DIR picks the build folder (default build/); extra arguments go to the configure step.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
BUILD_DIR="$build" "$root/scripts/build.sh" "$@"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
