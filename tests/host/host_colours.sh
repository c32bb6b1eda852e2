#!/usr/bin/env bash
# publish warns of each menu whose text is hard to read on its background, and publishes anyway.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about --objects 2 >/dev/null
"$EDIT" "$T/p.tdp" --page about --object 1 --colour text=777777 --colour background=FFFFFF \
  --colour text-hover=336699 --colour background-hover=336699 >/dev/null
"$HOST" publish "$T/p.tdp" "$T/site" >"$T/out" 2>"$T/err"; rc=$?
check "publish still succeeds" '[ $rc -eq 0 ] && [ -s "$T/site/about.html" ]'
check "each pair below 4.5:1 is named with its page and object" '[ "$(cat "$T/err")" = "$(printf "%s\n" \
  "tierdrop-host: warning: page about, object 1: Text on background: 4.4:1, hard to read; at least 4.5:1 is recommended" \
  "tierdrop-host: warning: page about, object 1: Text hover on background hover: 1:1, hard to read; at least 4.5:1 is recommended")" ]'
"$EDIT" "$T/p.tdp" --all --colour text=000000 --colour background=FFFFFF >/dev/null
"$EDIT" "$T/p.tdp" --all --colour text-hover=000000 --colour background-hover=FFFFFF >/dev/null
check "readable colours give no warning" '"$HOST" publish "$T/p.tdp" "$T/site" 2>&1 >/dev/null | grep -c warning | grep -qx 0'

# A menu too large for the publish to keep its bytes has its colours read all the same.
"$HOST" new "$T/big.tdp" >/dev/null
"$EDIT" "$T/big.tdp" --chains 20000=5 --colour text=777777 --colour background=FFFFFF >/dev/null
check "the menu is over a megabyte" '[ "$(stat -c %s "$T/big.tdp")" -gt 1100000 ]'
"$HOST" publish "$T/big.tdp" "$T/bigsite" >/dev/null 2>"$T/err"; rc=$?
check "a large menu's colours are read" '[ $rc -eq 0 ] && [ "$(cat "$T/err")" = \
  "tierdrop-host: warning: page index, object 0: Text on background: 4.4:1, hard to read; at least 4.5:1 is recommended" ]'

finish
