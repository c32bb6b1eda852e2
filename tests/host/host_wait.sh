#!/usr/bin/env bash
# A command that changes a project whose lock another holds (an open editor, say) waits, says
# for what and how to stop, goes on when the lock is given up, and changes nothing on Ctrl+C.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
set -m # background commands keep Ctrl+C's default, as they would at a terminal

"$HOST" new "$T/p.tdp" --pages index >/dev/null
cp "$T/p.tdp" "$T/before.tdp"

hold_lock "$T/p.tdp" 9 # as a running edit does
"$HOST" relink "$T/p.tdp" 0 "https://example.org/" 9<&- >/dev/null 2>"$T/err" &
pid=$!
check "relink says it waits" 'wait_until "grep -q waiting \"$T/err\""'
check "it names the project and an editor that may hold it" \
  'grep -qF "'"$T"'/p.tdp" "$T/err" && grep -q "open in an editor" "$T/err"'
check "it says how to stop waiting and that this changes nothing" \
  'grep -q "Ctrl+C to stop waiting" "$T/err" && grep -q "left as it is" "$T/err"'
check "it waits while the lock is held" 'kill -0 $pid && cmp -s "$T/p.tdp" "$T/before.tdp"'
release_lock 9
wait $pid
rc=$?
check "it goes on when the lock is given up" '[ $rc -eq 0 ] && "$HOST" links "$T/p.tdp" | grep -qxF "0	https://example.org/"'

cp "$T/p.tdp" "$T/before.tdp"
hold_lock "$T/p.tdp" 9
"$HOST" relink "$T/p.tdp" 0 "https://other.example/" 9<&- >/dev/null 2>"$T/err2" &
pid=$!
wait_until 'grep -q waiting "$T/err2"'
kill -INT $pid
wait $pid
rc=$?
release_lock 9
check "Ctrl+C stops the wait and leaves the project as it was" '[ $rc -ne 0 ] && cmp -s "$T/p.tdp" "$T/before.tdp"'
check "no temporary file is left beside it" '[ "$(ls -A "$T" | grep -c "\.tmp$")" -eq 0 ]'

finish
