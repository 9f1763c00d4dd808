#!/bin/bash
# The real skyvolta in a window on a virtual X display: it shows the title, Enter leaves it, "q"
# ends the program with status 0 and the window gone; Alt+F10, closing the window, destroying it
# from outside and the stop signals end it with status 0 as well, at the title and in play, and
# nothing is printed; a storm of stop signals while it ends does not change that; SIGPIPE is
# ignored. Each game starts as soon as the last one ended, when the display starts over. With no
# display, or one that never lets it in, it says why on one line and fails.
# Usage: e2e_window.sh SKYVOLTA WINDOW_CHECK
# Exits 77 (skipped) only when there is no Xvfb to run it on.
set -u

skyvolta=$1
check=$2
skip=77

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit $skip
fi
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

# Xvfb picks a free display itself and writes its number, so parallel runs cannot collide.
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

window=""
start_game() {  # $1: name for its output
  "$skyvolta" >"$work/$1.out" 2>"$work/$1.err" &
  game_pid=$!
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Skyvolta$' 2>/dev/null | head -n1)
    [ -n "$window" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || fail "$1: skyvolta ended before its window appeared"
    sleep 0.1
  done
  fail "$1: no window named Skyvolta"
}

# Waits for the game to end; $1 the name, $2 the status wanted.
expect_end() {
  for _ in $(seq 100); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$game_pid" 2>/dev/null && fail "$1: skyvolta still running"
  wait "$game_pid"
  local status=$?
  game_pid=""
  [ "$status" -eq "$2" ] || fail "$1: exit status $status, wanted $2"
  [ -z "$(xdotool search --name '^Skyvolta$' 2>/dev/null)" ] || fail "$1: the window is still there"
  [ -s "$work/$1.err" ] && fail "$1: printed on stderr"
  return 0
}

# Succeeds once the window shows the title (it may take a moment to be drawn first).
shows_title() {
  for _ in $(seq 30); do
    "$check" title "$window" 2>"$work/check.err" && return 0
    sleep 0.1
  done
  return 1
}

# Enter leaves the title; succeeds once the window no longer shows it. A key that comes before
# the title's wait has begun stays queued without ending the wait, so press again if need be.
leave_title() {
  xdotool windowfocus --sync "$window"
  for _ in $(seq 5); do
    xdotool key Return
    for _ in $(seq 10); do
      sleep 0.1
      "$check" title "$window" 2>/dev/null || return 0
    done
  done
  return 1
}

# 1. The title, then Enter leaves it and "q" quits.
start_game keys
shows_title || { cat "$work/check.err"; fail "keys: the window does not show the title page"; }
cat "$work/check.err"
# A wide window during the title wait: redrawn at once, 4:3 with black bars at the sides.
xdotool windowsize --sync "$window" 1100 600
shows_title || { cat "$work/check.err"; fail "keys: after a resize the title is not redrawn in 4:3"; }
cat "$work/check.err"
leave_title || fail "keys: Enter did not leave the title"
xdotool key q
expect_end keys 0
echo "ok: title shown, Enter left it, q ended the program with status 0"

# 1b. The same picture when the renderer does the scaling, as it does on a graphics card (here
# the default is to scale on the processor, the renderer being a software one).
SKYVOLTA_SCALING=card start_game card
shows_title || { cat "$work/check.err"; fail "card: the window does not show the title page"; }
xdotool windowsize --sync "$window" 1013 777
shows_title || { cat "$work/check.err"; fail "card: after a resize the title is not redrawn in 4:3"; }
cat "$work/check.err"
kill -s TERM "$game_pid"
expect_end card 0
echo "ok: the title shows the same when the renderer scales it"

# 2. Alt+F10 in play quits like "q".
start_game altf10
shows_title || fail "altf10: no title"
leave_title || fail "altf10: Enter did not leave the title"
xdotool key alt+F10
expect_end altf10 0
echo "ok: Alt+F10 in play ended the program with status 0"

# 3. The window manager's close button, the window destroyed by another program, and the stop
# signals (SIGHUP: the terminal that started the game was closed), during the title wait and in
# play.
for way in close destroy INT TERM HUP; do
  for phase in title play; do
    name="$way-$phase"
    start_game "$name"
    shows_title || fail "$name: no title"
    if [ "$phase" = play ]; then leave_title || fail "$name: Enter did not leave the title"; fi
    case $way in
      close) "$check" close "$window" || fail "$name: could not send the close request" ;;
      destroy) xdotool windowclose "$window" 2>/dev/null || fail "$name: could not destroy the window" ;;
      *) kill -s "$way" "$game_pid" ;;
    esac
    expect_end "$name" 0
    echo "ok: $way during the $phase ended the program with status 0"
  done
done

# 3b. Stop signals as fast as they can be sent, as a process manager may, before, while and after
# the program ends: the first ends it, the others change nothing.
for way in INT TERM; do
  name="storm-$way"
  start_game "$name"
  shows_title || fail "$name: no title"
  while kill -s "$way" "$game_pid" 2>/dev/null; do :; done
  expect_end "$name" 0
  echo "ok: a storm of SIG$way ended the program with status 0"
done

# 3c. SIGPIPE (a write to a closed pipe) is no reason to stop playing.
start_game pipe
shows_title || fail "pipe: no title"
kill -s PIPE "$game_pid"
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "pipe: SIGPIPE ended the program"
leave_title || fail "pipe: Enter did not leave the title after SIGPIPE"
xdotool key q
expect_end pipe 0
echo "ok: SIGPIPE was ignored"

# 4. No window to be had: status 1 and one line that says what was tried and why it failed.
# $1 the name, $2 what the line must say, then the environment to run in.
expect_no_window() {
  local name=$1 says=$2
  shift 2
  env "$@" "$skyvolta" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, wanted 1"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] && grep -q "^skyvolta: cannot open a window: .*$says" "$work/$name.err" ||
    fail "$name: unexpected message: $(cat "$work/$name.err")"
  [ -s "$work/$name.out" ] && fail "$name: wrote to standard output"
  echo "ok: $name: $(cat "$work/$name.err")"
}
expect_no_window "no display" "no display (DISPLAY is not set)" -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
# A display number far above those servers take for themselves.
expect_no_window "nothing at the display" "X11: no display at :64999" \
  -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:64999
# An unusable Wayland setting: its library would complain on a line of its own.
expect_no_window "Wayland without its folder" "Wayland: XDG_RUNTIME_DIR is not set" \
  -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 SDL_VIDEODRIVER=wayland
"$check" hang-up >"$work/hang-up.display" 2>"$work/hang-up.err" &
hang_up_pid=$!
for _ in $(seq 50); do [ -s "$work/hang-up.display" ] && break; sleep 0.1; done
expect_no_window "a display that hangs up" "did not let the game in (tried 7 times in" \
  -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$(cat "$work/hang-up.display")"
kill "$hang_up_pid"
echo "e2e window: all passed"
