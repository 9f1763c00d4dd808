#!/bin/bash
# Plays one way out of the game in the real window on a virtual X display, for the ways-out
# table: the keys of a key script, then an event from outside. Keys that all fall in the title's
# wait are pressed into the window; a script with keys at later polls is watched (--watch), as
# those would take a person's timing to the frame. Prints the game's exit status (128 + N when
# signal N ended it) on stdout; anything the game wrote, or anything that went wrong, on stderr.
# Usage: drive_window.sh SKYVOLTA WINDOW_CHECK KEYS OUTSIDE
#   KEYS     a key script file
#   OUTSIDE  none, close (the window manager's close button), destroy (another program destroys
#            the window), a signal name (INT, TERM ...), or a signal name and "-storm": that
#            signal as fast as it can be sent until the game has ended
# Exits 77 when there is no Xvfb to run on; 1 when the run could not be made.
set -u
skyvolta=$1
check=$2
keys=$3
outside=$4

command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb" >&2; exit 77; }
command -v xdotool >/dev/null 2>&1 || { echo "no xdotool" >&2; exit 1; }
work=$(mktemp -d)
fail() {
  echo "$*" >&2
  exit 1
}
cleanup() {
  [ -n "$game_pid" ] && kill -KILL "$game_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
. "$(dirname "$0")/support/xvfb.sh"
trap cleanup EXIT

# The X key for a key-script name.
xkey() {
  case $1 in
    enter) echo Return ;;
    esc) echo Escape ;;
    space) echo space ;;
    alt+f10) echo alt+F10 ;;
    up) echo Up ;;
    down) echo Down ;;
    ?) echo "$1" ;;
    *) fail "the window cannot be given '$1'" ;;
  esac
}

start_xvfb
if grep -qE '^[[:space:]]*[1-9][0-9]*[[:space:]]' "$keys"; then
  start_game run --watch "$keys"
  shows_title || fail "the window does not show the title: $(tail -n1 "$work/check.err")"
else
  start_game run
  shows_title || fail "the window does not show the title: $(tail -n1 "$work/check.err")"
  while read -r poll key rest; do
    case $poll in '' | '#'* | [Cc][Ll][Oo][Cc][Kk]) continue ;; esac
    if [ "$key" = enter ]; then
      leave_title || fail "Enter did not leave the title"
    else
      press "$(xkey "$key")"
    fi
  done <"$keys"
fi

case $outside in
  none) ;;
  close) "$check" close "$window" || fail "could not send the close request" ;;
  destroy) xdotool windowclose "$window" 2>/dev/null || fail "could not destroy the window" ;;
  *-storm)
    kill -s "${outside%-storm}" "$game_pid" || fail "could not send SIG${outside%-storm}"
    until_second=$((SECONDS + 10))
    while kill -s "${outside%-storm}" "$game_pid" 2>/dev/null && [ $SECONDS -lt $until_second ]; do :; done
    ;;
  *) kill -s "$outside" "$game_pid" || fail "could not send SIG$outside" ;;
esac
wait_game
window_gone || fail "the window is still there"
cat "$work/run.err" >&2
echo "$game_status"
