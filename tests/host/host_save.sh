#!/usr/bin/env bash
# Saves: one command at a time per project, a unique temporary file never opened through a link,
# only regular files replaced, a file-size limit reported with nothing left behind, and never a
# project larger than the reader takes.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
sum() { sha256sum "$1" | cut -d' ' -f1; }
leftovers() { find "$1" -maxdepth 1 -name '*.tmp' ! -name p.tdp.tmp | wc -l; }

# ---- many relink pairs on one large project ----
"$HOST" new "$T/c.tdp" --pages a,b,c,d --objects 30 >/dev/null
pairs=20 exited=0 lost=0 kept=0
for i in $(seq 1 $pairs); do
  a=$(((2 * i) % 32)) b=$(((2 * i + 1) % 32))
  "$HOST" relink "$T/c.tdp" $a "https://a.example/$i" >/dev/null 2>&1 & pa=$!
  "$HOST" relink "$T/c.tdp" $b "https://b.example/$i" >/dev/null 2>&1 & pb=$!
  wait $pa; ra=$?
  wait $pb; rb=$?
  links=$("$HOST" links "$T/c.tdp")
  for side in "a $a $ra" "b $b $rb"; do
    set -- $side
    if grep -qxF "$2	https://$1.example/$i" <<<"$links"; then
      [ "$3" -eq 0 ] && exited=$((exited + 1)) || kept=$((kept + 1))
    else
      [ "$3" -eq 0 ] && lost=$((lost + 1))
    fi
  done
done
check "every change that exited 0 is in the file ($lost lost)" '[ $lost -eq 0 ]'
check "no change that failed is in the file ($kept kept)" '[ $kept -eq 0 ]'
check "both runs of every pair exited 0, one after the other" '[ $exited -eq $((2 * pairs)) ]'
check "no temporary file is left" '[ "$(leftovers "$T")" -eq 0 ]'

# ---- links planted at the old temporary name and as the project ----
"$HOST" new "$T/p.tdp" >/dev/null
mkdir "$T/outside"
echo victim > "$T/outside/victim"
victim=$(sum "$T/outside/victim")
ln -s "$T/outside/victim" "$T/p.tdp.tmp"
check "relink saves beside a link planted as PROJECT.tmp" '"$HOST" relink "$T/p.tdp" 0 https://planted.example/ >/dev/null'
check "the link's target is untouched and the link left alone" \
  '[ "$(sum "$T/outside/victim")" = "$victim" ] && [ -L "$T/p.tdp.tmp" ] && "$HOST" links "$T/p.tdp" | grep -q planted.example'
ln -s p.tdp "$T/link.tdp"
check "saving through a link to a project replaces the project and keeps the link" \
  '"$HOST" relink "$T/link.tdp" 1 https://via-link.example/ >/dev/null && [ -L "$T/link.tdp" ] && [ -f "$T/p.tdp" ] && [ ! -L "$T/p.tdp" ] && "$HOST" links "$T/p.tdp" | grep -q via-link'
ln -s "$T/outside/nothing" "$T/dangling.tdp"
check "a link that leads nowhere is not saved through" \
  '! "$HOST" resave "$T/p.tdp" "$T/dangling.tdp" 2>/dev/null && [ ! -e "$T/outside/nothing" ] && [ -L "$T/dangling.tdp" ]'

# ---- targets that are not regular files ----
before=$(sum "$T/p.tdp")
mkfifo "$T/fifo"
out=$(timeout 60 "$HOST" resave "$T/p.tdp" "$T/fifo" 2>&1); rc=$?
check "a FIFO as OUT is refused at once and stays a FIFO" \
  '[ $rc -ne 0 ] && [ $rc -ne 124 ] && echo "$out" | grep -q "not a regular file (it is a FIFO)" && [ -p "$T/fifo" ]'
mkdir "$T/folder.tdp"
check "a folder as OUT is refused" '! "$HOST" resave "$T/p.tdp" "$T/folder.tdp" 2>/dev/null && [ -d "$T/folder.tdp" ]'
if mknod "$T/full" c 1 7 2>/dev/null; then
  out=$("$HOST" resave "$T/p.tdp" "$T/full" 2>&1); rc=$?
  check "a device node as OUT is refused and stays a device" \
    '[ $rc -ne 0 ] && echo "$out" | grep -q "it is a character device" && [ -c "$T/full" ]'
else
  echo "skipped: a device node as OUT (mknod needs root)"
fi
check "the project is as it was after the refusals" '[ "$(sum "$T/p.tdp")" = "$before" ] && [ "$(leftovers "$T")" -eq 0 ]'

# ---- a file-size limit: a message, no temporary file, the old project whole ----
big=$(sum "$T/c.tdp")
out=$( (ulimit -f 16; "$HOST" relink "$T/c.tdp" 0 https://too-big.example/) 2>&1); rc=$?
check "past the file-size limit relink fails with a message, not a signal" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "cannot save .*c.tdp.*File too large.*unchanged"'
out=$( (ulimit -f 16; "$HOST" resave "$T/c.tdp" "$T/copy.tdp") 2>&1); rc=$?
check "past the file-size limit resave leaves nothing" '[ $rc -eq 1 ] && [ ! -e "$T/copy.tdp" ] && echo "$out" | grep -q "nothing was written"'
check "the project is whole and no temporary file is left" '[ "$(sum "$T/c.tdp")" = "$big" ] && [ "$(leftovers "$T")" -eq 0 ]'

# ---- the read limit: a save never writes a project the reader would refuse ----
EDIT=$(dirname "$HOST")/tdp-edit
limit=$((64 * 1024 * 1024))
# One item with a long text: each further character adds two bytes to the project.
head -c 70000 /dev/zero | tr '\0' x > "$T/one.menu"
"$HOST" new "$T/near.tdp" >/dev/null && "$EDIT" "$T/near.tdp" --menu "$T/one.menu" >/dev/null
grow=$(( (limit - 2 - $(stat -c %s "$T/near.tdp")) / 2 ))
head -c $((70000 + grow)) /dev/zero | tr '\0' x > "$T/one.menu"
"$EDIT" "$T/near.tdp" --menu "$T/one.menu" >/dev/null
check "the project stands two bytes below the limit" '[ "$(stat -c %s "$T/near.tdp")" -eq $((limit - 2)) ]'
check "a link of one character brings it to the limit, and it is read again" \
  '"$HOST" relink "$T/near.tdp" 0 a >/dev/null && [ "$(stat -c %s "$T/near.tdp")" -eq $limit ] && "$HOST" links "$T/near.tdp" | grep -qxF "0	a"'
near=$(sum "$T/near.tdp")
long=$(head -c 60000 /dev/zero | tr '\0' u)
for change in "a link of two characters:$HOST relink $T/near.tdp 0 ab" \
  "a link of 60000 characters:$HOST relink $T/near.tdp 0 https://$long" \
  "a longer font name:$EDIT $T/near.tdp --font-name Arial-Narrow"; do
  out=$(${change#*:} 2>&1); rc=$?
  check "${change%%:*} over the limit is refused, naming it" \
    '[ $rc -eq 1 ] && echo "$out" | grep -q "near.tdp.: the project would be [0-9]* bytes, over the limit of 64 MiB .*nothing was written"'
done
check "the project is as it was, still read, and no temporary file is left" \
  '[ "$(sum "$T/near.tdp")" = "$near" ] && "$HOST" links "$T/near.tdp" | grep -qxF "0	a" && [ "$(leftovers "$T")" -eq 0 ]'
check "resave of the project at the limit writes the same bytes" \
  '"$HOST" resave "$T/near.tdp" "$T/again.tdp" >/dev/null && [ "$(sum "$T/again.tdp")" = "$near" ]'
# Past the first piece the bytes are written by a thread of their own: its failure is the save's.
out=$( (ulimit -f 3072; "$HOST" resave "$T/near.tdp" "$T/again.tdp") 2>&1); rc=$?
check "a resave failing three megabytes in keeps the file there whole and leaves nothing" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "again.tdp.: File too large; the file there is unchanged" && [ "$(sum "$T/again.tdp")" = "$near" ] && [ "$(leftovers "$T")" -eq 0 ]'
out=$("$HOST" new "$T/many.tdp" --pages "$(seq -s, -f p%g 1 450)" --objects 100 2>&1); rc=$?
check "new refuses a project over the limit and writes nothing" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "over the limit of 64 MiB" && [ ! -e "$T/many.tdp" ] && [ "$(leftovers "$T")" -eq 0 ]'
rm -f "$T/near.tdp" "$T/again.tdp" "$T/one.menu"

check "a saved project keeps its permissions" \
  'chmod 640 "$T/p.tdp" && "$HOST" relink "$T/p.tdp" 2 x >/dev/null && [ "$(stat -c %a "$T/p.tdp")" = 640 ]'

finish
