#!/bin/bash
# The layers as the folder list shows them, checked on every include:
#   platform/          includes nothing of the project
#   services/          platform/ only
#   game/              services/ only
#   frontends/common/  platform/ only
#   frontends/NAME/    platform/, frontends/common/ and its own folder; only its main.cpp also
#                      ties in the services and the game
# and no header the game sees (platform/, services/, game/) names anything but the standard
# C++ library: no window system, terminal or browser type can reach the game.
# Usage: include_rule.sh SOURCE_DIR
set -u
cd "$1" || exit 1
bad=0
complain() { echo "FAIL: $*"; bad=1; }

allowed() {  # $1 file, $2 included path; succeeds when the include keeps the rule
  local file=$1 inc=$2 dir
  dir=${file%/*}
  case $file in
    platform/*) return 1 ;;
    services/*) [[ $inc == platform/* || $inc == services/* ]] ;;
    game/*) [[ $inc == services/* || $inc == game/* ]] ;;
    frontends/common/*) [[ $inc == platform/* || $inc == frontends/common/* ]] ;;
    frontends/*/main.cpp) return 0 ;;
    frontends/*)
      local own=${file#frontends/}
      own=frontends/${own%%/*}/
      [[ $inc == platform/* || $inc == frontends/common/* || $inc == $own* ]] ;;
    *) return 0 ;;
  esac
}

while IFS= read -r file; do
  while IFS= read -r inc; do
    allowed "$file" "$inc" || complain "$file includes \"$inc\""
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find platform services game frontends -name '*.h' -o -name '*.cpp' | sort)

while IFS= read -r header; do
  while IFS= read -r inc; do
    [[ $inc == */* || $inc == *.h ]] && complain "$header includes <$inc>, not of the standard library"
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*<\([^>]*\)>.*/\1/p' "$header")
done < <(find platform services game -name '*.h' | sort)

[ $bad = 0 ] && echo "include rule: kept"
exit $bad
