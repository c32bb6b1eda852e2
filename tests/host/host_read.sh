#!/usr/bin/env bash
# Reading: only regular files, never blocking on a FIFO, within the size limit (64 MiB), with
# 64-bit sizes.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" >/dev/null
mkfifo "$T/fifo"
mkdir "$T/folder"
# name, file, and the kind the message names (timeout only ends a run that would hang)
for c in "FIFO $T/fifo a FIFO" "/dev/zero /dev/zero a character device" "folder $T/folder a folder"; do
  set -- $c
  name=$1 file=$2 kind=${c#* * }
  out=$(timeout 60 "$HOST" links "$file" 2>&1); rc=$?
  check "a $name as the project is refused at once" '[ $rc -eq 1 ] && echo "$out" | grep -qF "not a regular file (it is $kind)"'
  out=$(timeout 60 "$HOST" get "$T/p.tdp" site --site "$file" 2>&1); rc=$?
  check "a $name as --site is refused at once" '[ $rc -eq 1 ] && echo "$out" | grep -qF "not a regular file (it is $kind)"'
  timeout 60 "$HOST" relink "$file" 0 x >/dev/null 2>&1; rc=$?
  check "relink refuses a $name at once" '[ $rc -eq 1 ]'
done
check "the FIFO is still a FIFO" '[ -p "$T/fifo" ]'

# A valid project followed by a hole up to 4 GiB and its own size again: 32-bit sizes would see
# only the small project. The file is sparse, so it costs no disk.
size=$(stat -c %s "$T/p.tdp")
cp "$T/p.tdp" "$T/huge.tdp"
truncate -s $((4 * 1024 * 1024 * 1024 + size)) "$T/huge.tdp"
out=$("$HOST" links "$T/huge.tdp" 2>&1); rc=$?
check "a project of 4 GiB and more is refused by the size limit, not read short" \
  '[ $rc -eq 1 ] && echo "$out" | grep -qF "is too large to read ($((4 * 1024 * 1024 * 1024 + size)) bytes; the limit is 64 MiB)"'
truncate -s $((64 * 1024 * 1024 + 1)) "$T/over.xml"
out=$("$HOST" get "$T/p.tdp" site --site "$T/over.xml" 2>&1); rc=$?
check "a site file one byte over the limit is refused" '[ $rc -eq 1 ] && echo "$out" | grep -q "over.xml. is too large to read"'
cp "$T/p.tdp" "$T/pad.tdp"
truncate -s $((64 * 1024 * 1024)) "$T/pad.tdp"
out=$("$HOST" links "$T/pad.tdp" 2>&1); rc=$?
check "a project of exactly the limit is read (and its padding refused as data)" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "unexpected data after the last page"'

finish
