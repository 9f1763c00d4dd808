#!/bin/bash
# The real skyvolta in a window on a virtual X display: it shows the title page pixel for pixel,
# redraws it at once in its 4:3 shape after a resize, on the processor's scaling path and on the
# renderer's, Enter leaves it and "q" ends the program with status 0 and the window gone; a game
# recorded in the window replays headless to what the window showed, and watched in the window it
# plays again; SIGPIPE does not end it. Each game starts as soon as the one before ended, while
# the display starts over. With no display, or one that never lets it in, it says on one line
# what was tried and why it failed. (Every way out is a row of the ways-out table.)
# Usage: e2e_window.sh SKYVOLTA WINDOW_CHECK SKYVOLTA_REPLAY
# Exits 77 (skipped) only when there is no Xvfb to run it on.
set -u

skyvolta=$1
check=$2
replay=$3
data=$(cd "$(dirname "$0")/data" && pwd)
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

# 3. A game recorded in the window and replayed headless: one of the replay's last pages is what
# the window showed just before "q", and the record is in place with nothing left beside it.
start_game record --record "$work/game.keys"
shows_title || fail "record: no title"
leave_title || fail "record: Enter did not leave the title"
xdotool windowfocus --sync "$window"
for _ in 1 2 3 4; do
  xdotool key --delay 40 8 8 Return
  sleep 0.15
done
xdotool key --delay 40 5 5 5 Return
sleep 0.5
"$check" snap "$window" "$work/before-q.png" || fail "record: no picture of the window"
press q
expect_end record 0
head -n1 "$work/game.keys" 2>/dev/null | grep -q '^CLOCK [0-9]*\.[0-9][0-9]$' ||
  fail "record: the record does not start with its clock"
compgen -G "$work/game.keys.*" >/dev/null && fail "record: a temporary file was left"
"$replay" --keys "$work/game.keys" --png "$work/replayed" --trace >"$work/replayed.trace" \
  2>"$work/replayed.err" || fail "record: the replay failed"
[ "$(tail -n1 "$work/replayed.trace")" = '{"end": "quit", "exitStatus": 0}' ] ||
  fail "record: the replay ends otherwise: $(tail -n1 "$work/replayed.trace")"
mapfile -t last < <(ls "$work/replayed"/*.png | tail -n 120)
"$check" shows "$work/before-q.png" "${last[@]}" 2>"$work/check.err" ||
  { cat "$work/check.err"; fail "record: the replay never shows what the window showed before q"; }
echo "ok: recorded $(grep -vc '^CLOCK' "$work/game.keys") presses; $(cat "$work/check.err")"

# 4. The record watched in the window: the player's keys do nothing (not even "q"), the window
# shows the replay's pages and the watch ends by itself, with status 0, as the game did.
start_game watch --watch "$work/game.keys"
shows_title || fail "watch: no title"
xdotool windowfocus --sync "$window"
xdotool key q Return 5
sleep 1.5
"$check" snap "$window" "$work/watched.png" || fail "watch: the player's q ended the watch"
"$check" shows "$work/watched.png" "$work/replayed"/*.png 2>"$work/check.err" ||
  { cat "$work/check.err"; fail "watch: the window shows no page of the replay"; }
echo "ok: watching, $(cat "$work/check.err")"
expect_end watch 0
echo "ok: the watched game ended by itself with status 0"

# 5. A script watched to its loss: the window comes to the replay's last page, the loss screen,
# which runs its course; and Esc ends a watch at once.
"$replay" --keys "$data/quick-loss.keys" --png "$work/loss" >/dev/null || fail "loss: no replay"
start_game loss --watch "$data/quick-loss.keys"
lastpage=$(ls "$work/loss"/*.png | tail -n1)
for _ in $(seq 100); do
  "$check" snap "$window" "$work/loss.png" 2>/dev/null &&
    "$check" shows "$work/loss.png" "$lastpage" 2>/dev/null && break
  sleep 0.1
done
"$check" shows "$work/loss.png" "$lastpage" 2>"$work/check.err" ||
  { cat "$work/check.err"; fail "loss: the window never showed the loss screen"; }
expect_end loss 0
echo "ok: the watched script came to the loss screen and ended with status 0"
start_game esc --watch "$data/quick-loss.keys"
shows_title || fail "esc: no title"
press Escape
expect_end esc 0
echo "ok: Esc ended the watch with status 0"

# 6. SIGPIPE (a write to a closed pipe or socket) is no reason to stop playing.
start_game pipe
shows_title || fail "pipe: no title"
kill -s PIPE "$game_pid"
sleep 0.3
kill -0 "$game_pid" 2>/dev/null || fail "pipe: SIGPIPE ended the program"
leave_title || fail "pipe: Enter did not leave the title after SIGPIPE"
press q
expect_end pipe 0
echo "ok: SIGPIPE was ignored"

# 7. No window to be had: status 1 and one line that says what was tried and why it failed.
# $1 names the run, $2 is what the line must say; the rest is the environment to run in.
expect_no_window() {
  local name=$1 says=$2
  shift 2
  env "$@" "$skyvolta" >"$work/$name.out" 2>"$work/$name.err"
  local status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, wanted 1"
  [ "$(wc -l <"$work/$name.err")" -eq 1 ] &&
    grep -q "^skyvolta: cannot open a window: .*$says" "$work/$name.err" ||
    fail "$name: unexpected message: $(cat "$work/$name.err")"
  [ -s "$work/$name.out" ] && fail "$name: wrote to standard output"
  echo "ok: $name: $(cat "$work/$name.err")"
}
expect_no_window "no display" "no display (DISPLAY is not set)" \
  -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER
# A display number far above those servers take for themselves.
expect_no_window "nothing at the display" "X11: no display at :64999" \
  -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:64999
# An unusable Wayland setting, whose library would complain on a line of its own.
expect_no_window "Wayland without its folder" "Wayland: XDG_RUNTIME_DIR is not set" \
  -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0 SDL_VIDEODRIVER=wayland
"$check" hang-up >"$work/hang-up.display" 2>"$work/hang-up.err" &
hang_up_pid=$!
for _ in $(seq 50); do [ -s "$work/hang-up.display" ] && break; sleep 0.1; done
expect_no_window "a display that hangs up" "did not let the game in (tried 7 times in" \
  -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY="$(cat "$work/hang-up.display")"
kill "$hang_up_pid"
echo "e2e window: all passed"
