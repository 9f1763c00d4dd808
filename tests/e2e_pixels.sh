#!/bin/bash
# The real skyvolta in terminals that show pixels, on a virtual X display: xterm as a VT340
# (sixel graphics) and kitty (its graphics protocol). In each, `skyvolta --terminal` finds the
# picture by asking the terminal, a screenshot of the terminal's window shows the title page
# pixel for pixel at its scale, sharp and in 4:3, and "q" ends it with status 0 and the
# terminal's settings as they were.
# Usage: e2e_pixels.sh SKYVOLTA WINDOW_CHECK [TERMINAL...]   (xterm and kitty by default)
# Exits 77 (skipped) only when there is no Xvfb to run them on.
set -u

skyvolta=$1
check=$2
shift 2
terminals=${*:-xterm kitty}
skip=77

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed"
  exit $skip
fi
for tool in xdotool $terminals; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
term_pid=""
fail() {
  echo "FAIL: $*"
  [ -s "$work/check.err" ] && cat "$work/check.err"
  for f in "$work"/*.err "$work"/*.log; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
. "$(dirname "$0")/support/xvfb.sh"
cleanup() {
  [ -n "$term_pid" ] && kill -KILL "$term_pid" 2>/dev/null
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb
# kitty draws with OpenGL, which a virtual display has only in software.
export LIBGL_ALWAYS_SOFTWARE=1

for terminal in $terminals; do
  title="skyvolta-e2e-$terminal-$$"
  rm -f "$work/status"
  cat >"$work/run.sh" <<EOF
stty -g >"$work/before"
"$skyvolta" --terminal 2>"$work/$terminal.err"
echo \$? >"$work/status.part"
stty -g >"$work/after"
mv "$work/status.part" "$work/status"
EOF
  case $terminal in
    xterm) xterm -ti vt340 -T "$title" -geometry 100x40 -e sh "$work/run.sh" 2>"$work/xterm.log" & ;;
    kitty)
      kitty --config NONE -o font_size=10 -o initial_window_width=640 \
        -o initial_window_height=400 --title "$title" sh "$work/run.sh" >"$work/kitty.log" 2>&1 &
      ;;
    *) fail "no way to run $terminal" ;;
  esac
  term_pid=$!
  window=""
  for _ in $(seq 150); do
    # Shown ones only: a terminal may make a window of its own first and put it away again.
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    kill -0 "$term_pid" 2>/dev/null || fail "$terminal: ended before its window appeared"
    sleep 0.1
  done
  [ -n "$window" ] || fail "$terminal: no window named $title"

  shown=""
  for _ in $(seq 50); do
    "$check" terminal "$window" 2>"$work/check.err" && { shown=1; break; }
    sleep 0.1
    # kitty may put the window it showed first away and show another: look for it again.
    window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n1)
  done
  if [ -z "$shown" ]; then
    shot="${TMPDIR:-/tmp}/skyvolta-e2e-$terminal.png"
    "$check" snap "$window" "$shot"
    fail "$terminal: the window does not show the title page (what it shows: $shot)"
  fi
  echo "$terminal: $(cat "$work/check.err")"

  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" q 2>/dev/null
  for _ in $(seq 100); do
    [ -f "$work/status" ] && break
    sleep 0.05
  done
  [ -f "$work/status" ] || fail "$terminal: skyvolta still running after q"
  [ "$(cat "$work/status")" -eq 0 ] || fail "$terminal: exit status $(cat "$work/status"), wanted 0"
  cmp -s "$work/before" "$work/after" || fail "$terminal: stty -g differs after the game"
  for _ in $(seq 50); do
    kill -0 "$term_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$term_pid" 2>/dev/null
  wait "$term_pid" 2>/dev/null
  term_pid=""
  echo "ok: $terminal showed the title pixel for pixel, q ended the game with status 0"
done
echo "e2e pixels: all passed"
