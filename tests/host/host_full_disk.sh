#!/usr/bin/env bash
# A full file system (a small tmpfs) under a save: the message names the file, the previous
# project is whole, and nothing is left behind. Mounting needs root; without it this is skipped.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
sum() { sha256sum "$1" | cut -d' ' -f1; }
D=$T/small
mkdir "$D"
mount -t tmpfs -o size=512k tdtest "$D" 2>/dev/null || { echo "skipped: cannot mount a tmpfs here"; exit 77; }
trap 'umount "$D"; rm -rf "$T"' EXIT
# Fills the file system, then frees about $1 bytes.
fill_leaving() {
  rm -f "$D/filler"
  cat /dev/zero > "$D/filler" 2>/dev/null
  truncate -s $(($(stat -c %s "$D/filler") - $1)) "$D/filler"
}

"$HOST" new "$D/p.tdp" --pages a,b --objects 10 >/dev/null
before=$(sum "$D/p.tdp")
fill_leaving 16384
out=$("$HOST" relink "$D/p.tdp" 0 https://full.example/ 2>&1); rc=$?
check "a save on a full disk fails, naming the file and the cause" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "cannot save .*p.tdp.: No space left on device; the file there is unchanged"'
check "the previous project is whole and nothing is left beside it" \
  '[ "$(sum "$D/p.tdp")" = "$before" ] && [ "$(ls -A "$D" | tr "\n" " ")" = "filler p.tdp " ]'
out=$("$HOST" resave "$D/p.tdp" "$D/q.tdp" 2>&1); rc=$?
check "a new file on a full disk is not made at all" '[ $rc -eq 1 ] && [ ! -e "$D/q.tdp" ] && echo "$out" | grep -q "nothing was written"'
rm -f "$D/filler"
check "with room again the same save succeeds" '"$HOST" relink "$D/p.tdp" 0 https://room.example/ >/dev/null && "$HOST" links "$D/p.tdp" | grep -q room.example'

finish
