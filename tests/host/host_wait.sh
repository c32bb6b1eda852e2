#!/usr/bin/env bash
# A command that changes a project whose lock another holds (an open editor, say) waits, says
# for what and how to stop, goes on when the lock is given up, and changes nothing on Ctrl+C.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
set -m # background commands keep Ctrl+C's default, as they would at a terminal

"$HOST" new "$T/p.tdp" --pages index >/dev/null
cp "$T/p.tdp" "$T/before.tdp"

# Waits (at most about 20 s) until the file holds the text.
await() { for _ in $(seq 200); do grep -qF "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done; return 1; }

exec 9<"$T/p.tdp"
flock -x 9 # this shell holds the project's lock, as a running edit does
"$HOST" relink "$T/p.tdp" 0 "https://example.org/" 9<&- >/dev/null 2>"$T/err" &
pid=$!
check "relink says it waits" 'await "$T/err" "waiting"'
check "it names the project and an editor that may hold it" \
  'grep -qF "'"$T"'/p.tdp" "$T/err" && grep -q "open in an editor" "$T/err"'
check "it says how to stop waiting and that this changes nothing" \
  'grep -q "Ctrl+C to stop waiting" "$T/err" && grep -q "left as it is" "$T/err"'
check "it waits while the lock is held" 'kill -0 $pid && cmp -s "$T/p.tdp" "$T/before.tdp"'
exec 9<&- # released
wait $pid
rc=$?
check "it goes on when the lock is given up" '[ $rc -eq 0 ] && "$HOST" links "$T/p.tdp" | grep -qxF "0	https://example.org/"'

cp "$T/p.tdp" "$T/before.tdp"
exec 9<"$T/p.tdp"
flock -x 9
"$HOST" relink "$T/p.tdp" 0 "https://other.example/" 9<&- >/dev/null 2>"$T/err2" &
pid=$!
await "$T/err2" "waiting"
kill -INT $pid
wait $pid
rc=$?
exec 9<&-
check "Ctrl+C stops the wait and leaves the project as it was" '[ $rc -ne 0 ] && cmp -s "$T/p.tdp" "$T/before.tdp"'
check "no temporary file is left beside it" '[ "$(ls -A "$T" | grep -c "\.tmp$")" -eq 0 ]'

finish
