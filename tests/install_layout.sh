#!/bin/bash
# `cmake --install` puts the program, its desktop entry and its icon where desktops look.
# Usage: install_layout.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/skyvolta" ] || { echo "FAIL: no bin/skyvolta"; exit 1; }
entry=$prefix/share/applications/skyvolta.desktop
for line in '[Desktop Entry]' 'Type=Application' 'Name=Skyvolta' 'Exec=skyvolta' 'Icon=skyvolta'; do
  grep -qxF "$line" "$entry" || { echo "FAIL: $entry lacks '$line'"; exit 1; }
done
icon=$prefix/share/icons/hicolor/64x64/apps/skyvolta.png
# A PNG signature, then an IHDR of 64 x 64.
header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
[ "$header" = "89504e470d0a1a0a0000000d494844520000004000000040" ] ||
  { echo "FAIL: $icon is not a 64 x 64 PNG ($header)"; exit 1; }
echo "install layout: ok"
