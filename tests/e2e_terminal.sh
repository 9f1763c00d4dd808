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
socket=""
# Each run has a tmux server of its own, so that runs side by side cannot meet.
cleanup() {
  [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  [ -s "$work/check.err" ] && cat "$work/check.err"
  exit 1
}

tm() { tmux -u -L "$socket" "$@"; }

columns=160
rows=50
# Whatever terminal the tests run from, the pane is tmux's own; and no display, as over SSH.
export TERM=xterm-256color
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# A pane running a shell that notes the terminal's settings, runs the game, then notes its exit
# status and the settings again and stays, so that the screen can be looked at afterwards.
# $1: a name; the rest: the game's arguments.
start() {
  local name=$1
  shift
  rm -f "$work/status" "$work/before" "$work/after"
  # Job control, as in an interactive shell: the game in a process group of its own, which
  # Ctrl+Z can stop; the shell waits for the word to bring it back with fg.
  cat >"$work/run.sh" <<EOF
set -m
ulimit -c 0
stty -g >"$work/before"
"$skyvolta" --terminal $* 2>"$work/$name.err"
status=\$?
while [ \$status -eq 148 ]; do
  : >"$work/stopped"
  while [ ! -e "$work/resume" ]; do sleep 0.05; done
  rm -f "$work/resume" "$work/stopped"
  fg >/dev/null
  status=\$?
done
echo \$status >"$work/status.part"
stty -g >"$work/after"
mv "$work/status.part" "$work/status"
exec sleep 600
EOF
  [ -n "$socket" ] && tm kill-server 2>/dev/null
  socket="skyvolta-e2e-$$-$name"
  tm new-session -d -x "$columns" -y "$rows" "bash $work/run.sh" || fail "$name: tmux did not start"
  # The game's pid, once it runs under the pane's shell.
  game=""
  local shell
  shell=$(tm display -p '#{pane_pid}')
  for _ in $(seq 100); do
    game=$(ps -o pid= --ppid "$shell" 2>/dev/null | head -n1 | tr -d ' ')
    [ -n "$game" ] && [ "$(ps -o comm= -p "$game")" = skyvolta ] && break
    game=""
    sleep 0.05
  done
  [ -n "$game" ] || fail "$name: the game did not start"
}

capture() { tm capture-pane -p -e -N >"$work/pane"; }

# Succeeds once the pane shows the title.
shows_title() {
  for _ in $(seq 40); do
    capture
    "$check" title "$columns" "$rows" <"$work/pane" 2>"$work/check.err" && return 0
    sleep 0.1
  done
  return 1
}

# Enter leaves the title; a key before the title's wait began stays queued, so press again.
leave_title() {
  for _ in $(seq 5); do
    tm send-keys Enter
    for _ in $(seq 10); do
      sleep 0.1
      capture
      "$check" title "$columns" "$rows" <"$work/pane" 2>/dev/null || return 0
    done
  done
  return 1
}

# Waits for the game to end; $1 the name, $2 the status wanted. The terminal must be as before.
expect_end() {
  for _ in $(seq 100); do
    [ -f "$work/status" ] && break
    sleep 0.05
  done
  [ -f "$work/status" ] || fail "$1: skyvolta still running"
  local status
  status=$(cat "$work/status")
  [ "$status" -eq "$2" ] || { cat "$work/$1.err"; fail "$1: exit status $status, wanted $2"; }
  cmp -s "$work/before" "$work/after" ||
    fail "$1: stty -g differs: $(cat "$work/before") then $(cat "$work/after")"
  local flags
  flags=$(tm display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
  [ "$flags" = "0 1 0 0" ] || fail "$1: alternate screen, cursor and keypad modes are '$flags', wanted '0 1 0 0'"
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
