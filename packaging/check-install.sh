#!/usr/bin/env bash
# Installs a build under a fresh prefix and checks what a player gets: every file of layout.txt,
# and the installed game running headless from another folder, finding its assets from its own
# folder, also after the whole prefix is moved. Without its data folder it refuses (exit 2).
# With the score server built, every file of scores/layout.txt too, and the installed server's
# verifier finds the game's assets from its own folder (it reads them before it listens).
#   check-install.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install failed"; }
while read -r f; do
  case "$f" in ''|'#'*) continue ;; esac
  [ -s "$tmp/prefix/$f" ] || fail "missing from the installation: $f"
done <"$here/layout.txt"

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
if [ -e "$tmp/prefix/sbin/tiltorbit-scores" ]; then
  while read -r f; do
    case "$f" in ''|'#'*) continue ;; esac
    [ -s "$tmp/prefix/$f" ] || fail "missing from the installation: $f"
  done <"$here/scores/layout.txt"
  # A port that cannot be had ends it after the assets are read: exit 1 naming the address.
  set +e
  "$tmp/prefix/sbin/tiltorbit-scores" --listen 192.0.2.1:1 --db "sqlite:$tmp/s.sqlite" 2>scores.txt
  code=$?
  set -e
  [ "$code" -eq 1 ] && grep -q "cannot listen on 192.0.2.1:1" scores.txt ||
    fail "the installed server did not get as far as listening: $(cat scores.txt)"
fi
run() {  # run PREFIX: a short headless game with a screenshot, from the current folder
  local exe="$1/bin/tiltorbit"
  "$exe" --headless --autoplay --seed 5 --frames 240 --screenshot shot.png --trace trace.jsonl \
    2>stderr.txt || { cat stderr.txt >&2; fail "$exe exited with $?"; }
  [ -s shot.png ] || fail "$exe wrote no screenshot"
  # Every asset the game asked for was there: the log reports none missing.
  if grep -i '"log".*\(cannot\|missing\|not found\)' trace.jsonl >&2; then
    fail "$exe missed files"
  fi
  rm -f shot.png trace.jsonl
}
version="$("$tmp/prefix/bin/tiltorbit" --version)"
[[ "$version" =~ ^tiltorbit\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed \"$version\""
run "$tmp/prefix"
mv "$tmp/prefix" "$tmp/moved"
run "$tmp/moved"

rm -rf "$tmp/moved/share/tiltorbit"
set +e
"$tmp/moved/bin/tiltorbit" --headless --frames 1 2>stderr.txt
code=$?
set -e
[ "$code" -eq 2 ] || fail "without its data folder the game exited with $code, not 2"
grep -q "no asset folder" stderr.txt || fail "without its data folder: $(cat stderr.txt)"
echo "check-install: the installed game runs from any folder under any prefix"
