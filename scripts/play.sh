#!/usr/bin/env bash
# From a fresh Debian 12 checkout to a running game: installs what is missing, builds, and starts
# the game. Arguments go to the game (e.g. scripts/play.sh --headless --frames 120 --trace -).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" default >&2
exec "$root/build/tiltorbit" "$@"
