#!/usr/bin/env bash
# The replay viewer in a window, under openbox on the X display this runs on (xvfb-run gives it
# one): its keys, a drag on the bar's track, a click on the game, then Escape. Each step waits for
# the viewer's log lines that answer it and prints the last as "STEP LINE"; then "exit CODE".
#   viewer_in_window.sh BINARY ASSETS FOLDER REPLAY WIDTH HEIGHT
#     WIDTH x HEIGHT: the replay's screen in pixels (to find the bar's track in the window).
# The game writes its final dump to FOLDER/end.json.
set -u
bin=$1 assets=$2 folder=$3 replay=$4 fw=$5 fh=$6
. "$(dirname "$0")/x_window.sh"
start_wm "$folder"
game=
trap 'kill -KILL $game 2>/dev/null; kill $wm 2>/dev/null; wait 2>/dev/null' EXIT
log=$folder/window.log
"$bin" --assets "$assets" --replay "$replay" --seek 10 --dump "$folder/end.json" 2>"$log" &
game=$!
win=$(find_window)
[ -n "$win" ] || { echo "no window"; exit 1; }
wait_until 'grep -q "main: nativeStartupHook" "$log"' || { echo "no start"; exit 1; }
# The viewer's lines so far.
lines() { grep -c '^tiltorbit: viewer: ' "$log"; }
# step NAME N XDOTOOL-ARGS...: runs xdotool, waits for N more viewer lines, prints the last.
step() {
  local name=$1 want
  want=$(($(lines) + $2))
  shift 2
  xdotool "$@"
  wait_until '[ "$(lines)" -ge $want ]' || { echo "$name none"; return; }
  echo "$name $(grep '^tiltorbit: viewer: ' "$log" | sed -n "${want}p")"
}
step pause 1 key --window "$win" space
step back 3 key --window "$win" Left Left Left
step on 2 key --window "$win" Right Right
step steps 4 key --window "$win" period period period comma
step faster 2 key --window "$win" bracketright bracketright
step slower 1 key --window "$win" bracketleft

# The bar's track in window points: the frame is scaled into the window and letterboxed; design
# units are the frame's height / 1334; the track runs from 130 units to 210 short of the right,
# 85 units above the bottom.
read -r ww wh <<<"$(geometry "$win" | awk -F'[x+]' '{print $1, $2}')"
read -r x0 xm y <<<"$(awk -v ww="$ww" -v wh="$wh" -v fw="$fw" -v fh="$fh" 'BEGIN {
  s = ww / fw; if (wh / fh < s) s = wh / fh
  ox = (ww - fw * s) / 2; oy = (wh - fh * s) / 2; u = fh / 1334 * s
  vw = fw / (fh / 1334); left = 130; right = vw - 210
  printf "%d %d %d\n", ox + left * u - 10 * u, ox + (left + right) / 2 * u, oy + (1334 - 85) * u }')"
step drag 2 mousemove --window "$win" "$x0" "$y" mousedown 1 mousemove --window "$win" "$xm" "$y" \
  mouseup 1
step click 1 mousemove --window "$win" "$((ww / 2))" "$((wh / 3))" click 1

xdotool key --window "$win" Escape
wait_until '! kill -0 $game 2>/dev/null'
kill -KILL $game 2>/dev/null
wait $game
echo "exit $?"
game=
