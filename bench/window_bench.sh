#!/bin/bash
# Runs the window benchmark on a virtual X display, or on $DISPLAY when BENCH_DISPLAY=real.
# Usage: bench/window_bench.sh [BUILD_DIR]
set -eu
build=${1:-build}
bench=$build/skyvolta-window-bench
[ -x "$bench" ] || { echo "no $bench: build with SDL2 and X11 first" >&2; exit 1; }
export SDL_VIDEODRIVER=x11
if [ "${BENCH_DISPLAY:-}" = real ]; then
  exec "$bench"
fi
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n1 "$work/display")" "$bench"
