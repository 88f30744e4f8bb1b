#!/usr/bin/env bash
# From a fresh Debian 12 checkout to a tested build: installs what is missing, builds everything
# (game, tools, tests, benchmarks) with a CMake preset and runs the whole test suite with the
# preset of the same name (`default` unless named; `asan` runs it under the sanitizers).
# Arguments after the preset go to ctest (e.g. scripts/test.sh default -L longrun).
#   scripts/test.sh [PRESET] [CTEST ARGUMENTS...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-default}"
shift || true
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$preset"
cd "$root"
ctest --preset "$preset" -j"$(nproc)" "$@"
