#!/usr/bin/env bash
# Three changes to one project at once: one holding the lock, one waiting for it, one arriving
# after the first has saved. The first and third are played by this script through the same
# lock and save (an exclusive lock on the project file, a new file renamed over it), so that
# each step happens at a known moment; the waiting one is the host's relink.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"

# The process is blocked in a lock request on the file of that inode (a "->" line of /proc/locks).
blocked() { grep -qE -- "-> FLOCK .* $1 [0-9a-f]+:[0-9a-f]+:$2 " /proc/locks; }

"$HOST" new "$T/p.tdp" >/dev/null
# What the first command will save, and what the third will save on top of it, made on copies.
cp "$T/p.tdp" "$T/first.tdp"
"$HOST" relink "$T/first.tdp" 0 https://first.example/ >/dev/null
cp "$T/first.tdp" "$T/third.tdp"
"$HOST" relink "$T/third.tdp" 2 https://third.example/ >/dev/null

hold_lock "$T/p.tdp" 8 # the first command holds the lock
# Not given fd 8: the lock belongs to that open file, and a child holding it would keep it.
"$HOST" relink "$T/p.tdp" 1 https://second.example/ >"$T/second.out" 2>"$T/second.err" 8<&- &
second=$!
check "the second command says it waits" 'wait_until "grep -q waiting \"$T/second.err\""'
mv "$T/first.tdp" "$T/p.tdp" # the first command's save
hold_lock "$T/p.tdp" 9 # the third command arrives after it and takes the lock on the saved file
release_lock 8 # the first command ends
# The second command must now wait for the third, which holds the lock on the file it will read.
saved=$(stat -c %i "$T/p.tdp")
wait_until "blocked $second $saved || ! kill -0 $second 2>/dev/null"
check "the second command waits for the third" 'kill -0 $second 2>/dev/null'
mv "$T/third.tdp" "$T/p.tdp" # the third command's save
release_lock 9
wait $second
rc=$?
links=$("$HOST" links "$T/p.tdp")
check "the second command exited 0" '[ $rc -eq 0 ]'
check "no change is lost" \
  'grep -qxF "0	https://first.example/" <<<"$links" && grep -qxF "1	https://second.example/" <<<"$links" && grep -qxF "2	https://third.example/" <<<"$links"'
finish
