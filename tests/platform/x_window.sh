# Shell helpers for the window tests that drive the game under a real window manager (openbox)
# on the X display they run on (xvfb-run gives it one); sourced, not run.
#   start_wm FOLDER      starts openbox (its log in FOLDER), waits (up to 30 s) until it
#                        manages; sets $wm
#   find_window          the id of the game's visible window (waits up to 120 s); empty if none
#   geometry WIN         WIN's geometry as X has it (the game's own window inside the frame):
#                        WxH+X+Y
#   settle WIN BEFORE    waits (up to 30 s) for the geometry to differ from BEFORE, then for it to
#                        stay the same over 10 looks 20 ms apart (up to 30 s more); prints it
#   still WIN            the geometry once it stays the same over 10 looks (up to 30 s)
# The bounds are ones a loaded two-core machine meets: each wait ends with its event.
#   wait_until COMMAND   runs COMMAND every 20 ms until it succeeds (true) or 30 s pass (false)

start_wm() {
  openbox --sm-disable >"$1/openbox.log" 2>&1 &
  wm=$!
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done
}

find_window() {
  timeout 120 xdotool search --sync --onlyvisible --name '^tiltorbit$' | head -1
}

geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ {x = $4}
    /Absolute upper-left Y/ {y = $4} /Width:/ {w = $2} /Height:/ {h = $2}
    END {print w "x" h "+" x "+" y}'
}

still() {
  local now same=0 last=
  for _ in $(seq 1500); do
    now=$(geometry "$1")
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      [ $same -ge 10 ] && break
    else
      same=0
      last=$now
    fi
    sleep 0.02
  done
  echo "$last"
}

settle() {
  for _ in $(seq 1500); do
    [ "$(geometry "$1")" != "$2" ] && break
    sleep 0.02
  done
  still "$1"
}

wait_until() {
  for _ in $(seq 1500); do
    eval "$1" && return 0
    sleep 0.02
  done
  return 1
}
