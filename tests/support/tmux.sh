# Sourced by the terminal's end-to-end scripts: the game in a tmux pane of a server of its own
# (parallel runs cannot meet), with no display, as over SSH; and reading the pane. Needs $work (a
# scratch folder), fail(), $skyvolta and $check (cells_check).

columns=160
rows=50
# Whatever terminal the tests run from, the pane is tmux's own.
export TERM=xterm-256color
unset DISPLAY WAYLAND_DISPLAY
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

socket=""
tm() { tmux -u -L "$socket" "$@"; }

# Ends the tmux server and removes $work.
stop_tmux() {
  [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}

# A pane running a shell that notes the terminal's settings, runs the game, then notes its exit
# status and the settings again and stays, so that the screen can be looked at afterwards. The
# shell does job control, as an interactive one: the game in a process group of its own, which
# Ctrl+Z can stop; the shell then waits for $work/resume to bring it back with fg. A closed
# terminal's hang-up is the game's to answer: the shell stays to write down how it ended.
# $1: a name; the rest: the game's arguments. Sets $game to its pid.
start() {
  local name=$1
  shift
  rm -f "$work/status" "$work/before" "$work/after"
  cat >"$work/run.sh" <<EOF
set -m
trap '' HUP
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
stty -g >"$work/after" 2>/dev/null
mv "$work/status.part" "$work/status"
exec sleep 600
EOF
  [ -n "$socket" ] && tm kill-server 2>/dev/null
  socket="skyvolta-e2e-$$-$name"
  tm new-session -d -x "$columns" -y "$rows" "bash $work/run.sh" || fail "$name: tmux did not start"
  title=$(tm display -p '#{pane_title}')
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

# Waits for the game to end and sets $game_status; fails after 5 seconds.
wait_end() {
  for _ in $(seq 100); do
    [ -f "$work/status" ] && break
    sleep 0.05
  done
  [ -f "$work/status" ] || fail "skyvolta still running"
  game_status=$(cat "$work/status")
}

# Succeeds when the terminal is as before the game: its settings, the main screen, the cursor
# shown, the keypad modes off, its title; else says what differs on stderr.
terminal_as_before() {
  if ! cmp -s "$work/before" "$work/after"; then
    echo "stty -g differs: $(cat "$work/before") then $(cat "$work/after")" >&2
    return 1
  fi
  local flags
  flags=$(tm display -p '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
  if [ "$flags" != "0 1 0 0" ]; then
    echo "alternate screen, cursor and keypad modes are '$flags', wanted '0 1 0 0'" >&2
    return 1
  fi
  local now
  now=$(tm display -p '#{pane_title}')
  [ "$now" = "$title" ] && return 0
  echo "the pane's title is '$now', was '$title'" >&2
  return 1
}
