#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it (.clang-format).
set -u
cd "$1" || exit 2
command -v clang-format >/dev/null || { echo "clang-format not installed; skipping"; exit 0; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git checkout; skipping"; exit 0; }
git ls-files -z '*.h' '*.cpp' | xargs -0 -r clang-format --dry-run --Werror
