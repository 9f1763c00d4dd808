#!/bin/bash
# Plays one way out of the game in a real terminal (a tmux pane, no display), for the ways-out
# table: the keys of a key script, pressed into the title's wait or, where some fall later,
# watched (--watch) at the game's pace; then an event from outside. Prints the game's exit status (128 + N when signal N ended it) on stdout; anything the
# game wrote, anything that went wrong, and a terminal not given back as it was, on stderr.
# Usage: drive_terminal.sh SKYVOLTA CELLS_CHECK KEYS OUTSIDE
#   KEYS     a key script file
#   OUTSIDE  none, close (the terminal closes), a signal name (INT, TERM, HUP ...), or a signal
#            name and "-storm": that signal as fast as it can be sent until the game has ended
# Exits 77 when there is no tmux to run in; 1 when the run could not be made.
set -u
skyvolta=$1
check=$2
keys=$3
outside=$4

command -v tmux >/dev/null 2>&1 || { echo "no tmux" >&2; exit 77; }
work=$(mktemp -d)
fail() {
  echo "$*" >&2
  exit 1
}
. "$(dirname "$0")/support/tmux.sh"
trap stop_tmux EXIT

# The tmux key for a key-script name.
tmux_key() {
  case $1 in
    esc) echo Escape ;;
    space) echo Space ;;
    alt+f10) echo M-F10 ;;
    up) echo Up ;;
    down) echo Down ;;
    ctrl+c) echo C-c ;;
    ?) echo "$1" ;;
    *) fail "the terminal cannot be given '$1'" ;;
  esac
}

if grep -qE '^[[:space:]]*[1-9][0-9]*[[:space:]]' "$keys"; then
  start run --watch "$keys"
  shows_title || fail "the terminal does not show the title"
else
  start run
  shows_title || fail "the terminal does not show the title"
  while read -r poll key rest; do
    case $poll in '' | '#'* | [Cc][Ll][Oo][Cc][Kk]) continue ;; esac
    if [ "$key" = enter ]; then
      leave_title || fail "Enter did not leave the title"
    else
      tm send-keys "$(tmux_key "$key")"
    fi
  done <"$keys"
fi

case $outside in
  none) ;;
  close) tm kill-pane ;;  # the pane's terminal closes under the game
  *-storm)
    kill -s "${outside%-storm}" "$game" || fail "could not send SIG${outside%-storm}"
    until_second=$((SECONDS + 10))
    while kill -s "${outside%-storm}" "$game" 2>/dev/null && [ $SECONDS -lt $until_second ]; do :; done
    ;;
  *) kill -s "$outside" "$game" || fail "could not send SIG$outside" ;;
esac
wait_end
# A closed terminal has no settings left to compare.
[ "$outside" = close ] || terminal_as_before || fail "the terminal was not given back as it was"
cat "$work/run.err" >&2
echo "$game_status"
