#!/bin/bash
# The real skyvolta in a window on a virtual X display: it shows the title page pixel for pixel,
# redraws it at once in its 4:3 shape after a resize, on the processor's scaling path and on the
# renderer's, Enter leaves it and "q" ends the program with status 0 and the window gone; with no
# display at all it says why and fails. (Every other way out is a row of the ways-out table.)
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
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
. "$(dirname "$0")/support/xvfb.sh"
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# Waits for the game to end; $1 the name, $2 the status wanted.
expect_end() {
  wait_game
  [ "$game_status" -eq "$2" ] || fail "$1: exit status $game_status, wanted $2"
  window_gone || fail "$1: the window is still there"
}

start_xvfb

# 1. The title, then Enter leaves it and "q" quits.
start_game keys
shows_title || { cat "$work/check.err"; fail "keys: the window does not show the title page"; }
cat "$work/check.err"
# A wide window during the title wait: redrawn at once, 4:3 with black bars at the sides.
xdotool windowsize --sync "$window" 1100 600
shows_title || { cat "$work/check.err"; fail "keys: after a resize the title is not redrawn in 4:3"; }
cat "$work/check.err"
leave_title || fail "keys: Enter did not leave the title"
press q
expect_end keys 0
echo "ok: title shown, Enter left it, q ended the program with status 0"

# 2. The same picture when the renderer does the scaling, as it does on a graphics card (here
# the default is to scale on the processor, the renderer being a software one).
SKYVOLTA_SCALING=card start_game card
shows_title || { cat "$work/check.err"; fail "card: the window does not show the title page"; }
xdotool windowsize --sync "$window" 1013 777
shows_title || { cat "$work/check.err"; fail "card: after a resize the title is not redrawn in 4:3"; }
cat "$work/check.err"
kill -s TERM "$game_pid"
expect_end card 0
echo "ok: the title shows the same when the renderer scales it"

# 3. No display: one line saying why, status 1.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$skyvolta" >"$work/none.out" 2>"$work/none.err"
status=$?
[ "$status" -eq 1 ] || fail "no display: exit status $status, wanted 1"
[ "$(wc -l <"$work/none.err")" -eq 1 ] && grep -q '^skyvolta: cannot open a window: .' "$work/none.err" ||
  fail "no display: unexpected message: $(cat "$work/none.err")"
[ -s "$work/none.out" ] && fail "no display: wrote to standard output"
echo "ok: with no display: $(cat "$work/none.err")"
echo "e2e window: all passed"
