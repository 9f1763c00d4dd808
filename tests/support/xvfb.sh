# Sourced by the window's end-to-end scripts: a virtual X display of their own, the game in it,
# and waiting for the game's window and its end. Needs $work (a scratch folder) and fail().

# Starts Xvfb on a display it picks itself (parallel runs cannot collide) and exports DISPLAY.
xvfb_pid=""
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.err" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start"
    sleep 0.1
  done
  [ -s "$work/display" ] || fail "Xvfb gave no display number"
  export DISPLAY=":$(head -n1 "$work/display")"
  export SDL_VIDEODRIVER=x11
  # SDL and the X libraries keep allocations until exit; only our code is under the leak check.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
}

stop_xvfb() {
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
}

# Starts the game ($skyvolta, with any arguments given) and waits for its window; sets game_pid
# and window. $1 names its output files.
game_pid=""
window=""
start_game() {
  local name=$1
  shift
  # With the signals' default handling, as from a terminal: a script's background job would
  # start with SIGINT ignored.
  env --default-signal "$skyvolta" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  game_pid=$!
  window=""
  for _ in $(seq 100); do
    # Shown ones only: the game may make its window anew before it shows it.
    window=$(xdotool search --onlyvisible --name '^Skyvolta$' 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "$name: skyvolta ended before its window appeared"
    sleep 0.1
  done
  fail "$name: no window named Skyvolta"
}

# Waits up to 10 s for the game to end and sets game_status (128 + N for a signal N).
wait_game() {
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "skyvolta still running"
  wait "$game_pid"
  game_status=$?
  game_pid=""
}

window_gone() {
  [ -z "$(xdotool search --name '^Skyvolta$' 2>/dev/null)" ]
}

# Succeeds once the window shows the title (it may take a moment to be drawn first).
shows_title() {
  for _ in $(seq 30); do
    "$check" title "$window" 2>"$work/check.err" && return 0
    sleep 0.1
  done
  return 1
}

# Presses an X key into the game's window.
press() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key "$1"
}

# Enter leaves the title; succeeds once the window no longer shows it. A key that comes before
# the title's wait has begun stays queued without ending the wait, so press again if need be.
leave_title() {
  for _ in $(seq 5); do
    press Return
    for _ in $(seq 10); do
      sleep 0.1
      "$check" title "$window" 2>/dev/null || return 0
    done
  done
  return 1
}
