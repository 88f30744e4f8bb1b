#!/usr/bin/env bash
# Watching a game in the window, under openbox on the X display this runs on (xvfb-run gives it
# one). Prints one line per step; a geometry is the game's window as X has it (WxH+X+Y).
#   watch_in_window.sh BINARY ASSETS FOLDER card SERVER SCRIPT escape|term
#     The game with --scores SERVER and --script SCRIPT (which opens the leaderboard card twice:
#     the second shows the global list); "1" watches the first row. escape: a click on the game
#     (which pauses the watch), then Escape ends it; prints "before G", "during G", "after G",
#     then "back N" (the lines "back to the game" said). term: SIGTERM during the watch; prints
#     "exit CODE" and "back N".
#   watch_in_window.sh BINARY ASSETS FOLDER replay REPLAY
#     The game alone, then --replay REPLAY: the key x does nothing, Escape ends it; prints
#     "game G", "replay G", "x N" (the runs still going after x: 1) and "exit CODE".
set -u
bin=$1 assets=$2 folder=$3 what=$4
. "$(dirname "$0")/x_window.sh"
start_wm "$folder"
game=
trap 'kill -KILL $game 2>/dev/null; kill $wm 2>/dev/null; wait 2>/dev/null' EXIT
log=$folder/window.log
# How many times the log holds $1.
said() { grep -c -- "$1" "$log"; }
# Each run of the game says this once as it starts.
runs() { said 'main: nativeStartupHook'; }
# Waits (up to 30 s) for the game to end, else stops it; prints its exit code.
ended() {
  wait_until '! kill -0 $game 2>/dev/null'
  kill -KILL $game 2>/dev/null
  wait $game
  echo "exit $?"
  game=
}

if [ "$what" = replay ]; then
  "$bin" --assets "$assets" --store "$folder/store.json" --frames 100000000 2>"$log" &
  game=$!
  win=$(find_window)
  [ -n "$win" ] || { echo "no window"; exit 1; }
  echo "game $(still "$win")"
  kill -TERM $game
  wait $game
  "$bin" --assets "$assets" --replay "$5" 2>"$log" &
  game=$!
  win=$(find_window)
  [ -n "$win" ] || { echo "no window"; exit 1; }
  wait_until '[ "$(runs)" -ge 1 ]'
  echo "replay $(still "$win")"
  xdotool key --window "$win" x
  # A key the viewer does not know changes nothing: the watch goes on (its pause still answers).
  xdotool key --window "$win" space
  wait_until 'grep -q "viewer: pause" "$log"'
  echo "x $(kill -0 $game 2>/dev/null && echo 1 || echo 0)"
  xdotool key --window "$win" Escape
  ended
  exit 0
fi

server=$5 script=$6 end=$7
"$bin" --assets "$assets" --store "$folder/store.json" --frames 100000000 --script "$script" \
  --scores "$server" 2>"$log" &
game=$!
win=$(find_window)
[ -n "$win" ] || { echo "no window"; exit 1; }
wait_until '[ "$(said ShowLeaderboard)" -ge 2 ]' || { echo "no list"; exit 1; }
[ "$end" = escape ] && echo "before $(still "$win")"
# The key is let go only once the watch has begun: its release, of a press made before the
# watch, must not end it.
xdotool keydown --window "$win" 1
wait_until '[ "$(runs)" -ge 2 ]' || { echo "no watch"; exit 1; }
win=$(find_window)
xdotool keyup --window "$win" 1
if [ "$end" = escape ]; then
  echo "during $(still "$win")"
  xdotool mousemove --window "$win" 100 100 click 1
  wait_until 'grep -q "viewer: pause" "$log"' || { echo "the click did not pause"; exit 1; }
  xdotool key --window "$win" Escape
  wait_until '[ "$(runs)" -ge 3 ]' || { echo "still watching"; exit 1; }
  win=$(find_window)
  echo "after $(still "$win")"
  kill -TERM $game
fi
[ "$end" = term ] && kill -TERM $game
ended
echo "back $(said 'back to the game')"
