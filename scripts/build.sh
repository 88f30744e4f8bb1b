#!/usr/bin/env bash
# Configures and builds tiltorbit with one of the CMake presets (CMakePresets.json): `default`
# (RelWithDebInfo, warnings as errors, in build/) unless another is named, e.g. `asan` (the
# sanitizers, in build-asan/). Uses every core.
#   scripts/build.sh [PRESET]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset="${1:-default}"
cd "$root"
cmake --preset "$preset"
cmake --build --preset "$preset" -j"$(nproc)"
