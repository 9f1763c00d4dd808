#!/bin/bash
# The real skyvolta in a terminal (tmux, with no display): the cells picture shows the title in
# its exact colours, Enter leaves it and "8" moves the jet; every way out ("q", Alt+F10, Ctrl+C,
# SIGINT, SIGTERM, SIGHUP) ends it with status 0, and a fatal signal with that signal, each
# leaving the terminal's settings, its main screen and its cursor as they were; Ctrl+Z suspends
# and the game carries on after fg; a pane too small asks for more room; a resize redraws.
# Usage: e2e_terminal.sh SKYVOLTA CELLS_CHECK [sanitized]
# Exits 77 (skipped) only when there is no tmux to run it in.
set -u

skyvolta=$1
check=$2
sanitized=${3:-}
skip=77

command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit $skip; }

work=$(mktemp -d)
fail() {
  echo "FAIL: $*"
  [ -s "$work/check.err" ] && cat "$work/check.err"
  exit 1
}
. "$(dirname "$0")/support/tmux.sh"
trap stop_tmux EXIT

# Waits for the game to end; $1 the name, $2 the status wanted. The terminal must be as before.
expect_end() {
  wait_end
  [ "$game_status" -eq "$2" ] || { cat "$work/$1.err"; fail "$1: exit status $game_status, wanted $2"; }
  terminal_as_before 2>"$work/differs" || fail "$1: $(cat "$work/differs")"
}

# 1. The title in its colours, Enter leaves it, "8" moves the jet up, "q" quits.
start keys
shows_title || fail "keys: the pane does not show the title page"
cat "$work/check.err"
leave_title || fail "keys: Enter did not leave the title"
capture
before=$("$check" jet "$columns" "$rows" <"$work/pane")
for _ in $(seq 8); do tm send-keys 8; sleep 0.03; done
moved=""
for _ in $(seq 20); do
  sleep 0.1
  capture
  after=$("$check" jet "$columns" "$rows" <"$work/pane")
  [ "$after" -ge 0 ] && [ "$before" -ge 0 ] && [ "$after" -lt "$before" ] && { moved=1; break; }
done
[ -n "$moved" ] || fail "keys: \"8\" did not move the jet up (its top at half row $before, then $after)"
tm send-keys q
expect_end keys 0
echo "ok: the title in its colours, Enter left it, 8 moved the jet from half row $before to $after, q ended it"

# 2. The other ways out, in play: keys and signals.
for way in alt+f10 ctrl+c INT TERM HUP; do
  start "$way"
  shows_title || fail "$way: no title"
  leave_title || fail "$way: Enter did not leave the title"
  case $way in
    alt+f10) tm send-keys M-F10 ;;
    ctrl+c) tm send-keys C-c ;;
    *) kill -s "$way" "$game" ;;
  esac
  expect_end "$way" 0
  echo "ok: $way in play ended the program with status 0 and gave the terminal back"
done

# 3. A fatal signal gives the terminal back, then ends the program as that signal does. Under the
# sanitizers SIGSEGV goes on to their report, which ends the program with status 1.
for way in ABRT SEGV; do
  start "$way"
  shows_title || fail "$way: no title"
  leave_title || fail "$way: Enter did not leave the title"
  kill -s "$way" "$game"
  want=$((128 + $(kill -l "$way")))
  [ "$way" = SEGV ] && [ -n "$sanitized" ] && want=1
  expect_end "$way" "$want"
  echo "ok: SIG$way in play gave the terminal back and ended the program with status $want"
done

# 4. Ctrl+Z gives the terminal back and stops; continued, the game takes it again and redraws.
start suspend
shows_title || fail "suspend: no title"
leave_title || fail "suspend: Enter did not leave the title"
tm send-keys C-z
for _ in $(seq 50); do
  [ -e "$work/stopped" ] && break
  sleep 0.05
done
[ -e "$work/stopped" ] || fail "suspend: Ctrl+Z did not stop the game"
[ "$(ps -o stat= -p "$game" | cut -c1)" = T ] || fail "suspend: the game is not stopped"
[ "$(tm display -p '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
  fail "suspend: the terminal was not given back while stopped"
: >"$work/resume"
for _ in $(seq 50); do
  [ "$(tm display -p '#{alternate_on} #{cursor_flag}')" = "1 0" ] && break
  sleep 0.05
done
[ "$(tm display -p '#{alternate_on} #{cursor_flag}')" = "1 0" ] ||
  fail "suspend: the game did not take the terminal again"
sleep 0.3
capture
grep -q "S.*c.*o.*r.*e" "$work/pane" || fail "suspend: the picture was not drawn again"
tm send-keys q
expect_end suspend 0
echo "ok: Ctrl+Z stopped the game with the terminal given back; continued, it drew again"

# 5. Too small a pane asks for room while the game goes on; made larger, the picture is back.
start small
shows_title || fail "small: no title"
tm resize-window -x 30 -y 10
asked=""
for _ in $(seq 30); do
  sleep 0.1
  tm capture-pane -p >"$work/pane"
  grep -q "Please make this" "$work/pane" && { asked=1; break; }
done
[ -n "$asked" ] || fail "small: a 30 x 10 pane does not ask for more room"
tm resize-window -x "$columns" -y "$rows"
shows_title || fail "small: the title was not drawn again after the resize"
tm send-keys q
expect_end small 0
echo "ok: a 30 x 10 pane asked for more room; back at $columns x $rows the title was redrawn"

echo "e2e terminal: all passed"
