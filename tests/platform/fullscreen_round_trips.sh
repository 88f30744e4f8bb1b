#!/usr/bin/env bash
# Fullscreen round trips of the windowed game under a real window manager, on the X display this
# runs on (xvfb-run gives it one). Starts openbox and the game, resizes the game's window to
# WIDTHxHEIGHT, then presses KEYS (xdotool's spelling, e.g. F11 or alt+Return) TRIPS times into
# fullscreen and out again; last it asks for a window 50 points wide at the same height, which
# the minimum size must refuse. On the way back the window manager is held (SIGSTOP) for half a
# second while the game takes the key, as a busy desktop is: SDL waits 100 ms for the manager and
# then goes on with the size it knew. Prints one line per step, the window's geometry as X has it
# (the game's own window inside the manager's frame):
#   windowed WxH+X+Y | full N WxH+X+Y | back N WxH+X+Y | narrow WxH+X+Y
# Each step waits, within a bound, for the geometry to change and then to hold still.
#   fullscreen_round_trips.sh BINARY ASSETS FOLDER TRIPS KEYS WIDTHxHEIGHT
set -u
bin=$1 assets=$2 folder=$3 trips=$4 keys=$5 size=$6

. "$(dirname "$0")/x_window.sh"
start_wm "$folder"
game=
trap 'kill $game $wm 2>/dev/null; wait 2>/dev/null' EXIT

"$bin" --assets "$assets" --store "$folder/store.json" --frames 100000000 \
  >"$folder/game.log" 2>&1 &
game=$!
win=$(find_window)
if [ -z "$win" ]; then
  echo "no window"
  exit 1
fi

now=$(settle "$win" "")
if [ "$size" != "-" ]; then
  xdotool windowsize "$win" "${size%x*}" "${size#*x}"
  now=$(settle "$win" "$now")
fi
echo "windowed $now"
for t in $(seq "$trips"); do
  xdotool windowactivate --sync "$win" >/dev/null 2>&1
  xdotool key $keys
  now=$(settle "$win" "$now")
  echo "full $t $now"
  kill -STOP $wm
  xdotool key $keys
  sleep 0.5
  kill -CONT $wm
  now=$(settle "$win" "$now")
  echo "back $t $now"
done
height=${now#*x}
xdotool windowsize "$win" 50 "${height%%+*}"
echo "narrow $(settle "$win" "$now")"
