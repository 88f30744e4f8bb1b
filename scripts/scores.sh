#!/usr/bin/env bash
# One command for the game and its scores on this machine: installs what is missing, builds the
# score server (in build-scores/, without tests or benchmarks) and the browser build
# (scripts/web.sh, in build-web/site/), and serves both from one origin at
# http://localhost:8080/ with the scores in SQLite in the game's data folder
# ($XDG_DATA_HOME/tiltorbit/scores.sqlite, else ~/.local/share/tiltorbit/scores.sqlite).
#
# Usage: scripts/scores.sh [--postgres URL] [--listen HOST:PORT]
#   --postgres URL     keep the scores in PostgreSQL instead (postgresql://USER@HOST:PORT/DB),
#                      e.g. to share them with other servers
#   --listen HOST:PORT where to serve (default 127.0.0.1:8080)
# Env: BUILD_DIR the native build folder (default build-scores/)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-scores}"
listen="127.0.0.1:8080"
db=()
while [ $# -gt 0 ]; do
  case "$1" in
    --postgres)
      [ $# -ge 2 ] || { echo "scores: --postgres needs a URL" >&2; exit 2; }
      db=(--db "$2")
      shift 2
      ;;
    --listen)
      [ $# -ge 2 ] || { echo "scores: --listen needs HOST:PORT" >&2; exit 2; }
      listen="$2"
      shift 2
      ;;
    *)
      echo "usage: scripts/scores.sh [--postgres URL] [--listen HOST:PORT]" >&2
      exit 2
      ;;
  esac
done

"$root/scripts/setup.sh" scores
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DTILT_BUILD_BENCH=OFF -DTILT_SCORES=ON >&2
fi
cmake --build "$build" -j"$(nproc)" --target tiltorbit-scores >&2
BUILD_DIR="$build" "$root/scripts/web.sh" >&2

echo "scores: the game and its scores at http://${listen}/ (Ctrl-C stops)" >&2
exec "$build/server/tiltorbit-scores" --listen "$listen" --site "${WEB_BUILD_DIR:-$root/build-web}/site" "${db[@]}"
