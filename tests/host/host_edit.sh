#!/usr/bin/env bash
# edit: what it refuses before any window opens, and that a refusal writes nothing. The sheet
# itself is driven under Xvfb by tests/xvfb.
set -u
HOST=$1
export QT_QPA_PLATFORM=offscreen # no sheet opens here: each case is refused first
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about >/dev/null
cp "$T/p.tdp" "$T/p.orig"
refused() { # refused NAME PATTERN COMMAND...
  local name=$1 pattern=$2; shift 2
  local out rc
  out=$("$@" 2>&1); rc=$?
  check "$name" '[ $rc -ne 0 ] && echo "$out" | grep -q -- "$pattern" && cmp -s "$T/p.tdp" "$T/p.orig" && [ ! -e "$T/p.tdp.tmp" ]'
}
refused "without a display edit says so" "needs a display" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$HOST" edit "$T/p.tdp"
refused "a display no X server answers on is named" "no X server answers on :59999" \
  env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:59999 "$HOST" edit "$T/p.tdp"
refused "an unknown page is named" "no page 'nope'" "$HOST" edit "$T/p.tdp" --page nope
refused "an object the page lacks is named" "has no object 1" "$HOST" edit "$T/p.tdp" --page about --object 1
refused "a missing site file is named" "none.xml" "$HOST" edit "$T/p.tdp" --site "$T/none.xml"
refused "a missing project is named" "missing.tdp" "$HOST" edit "$T/missing.tdp"
finish
