#!/usr/bin/env bash
# A full file system (a small tmpfs) under a save and under publishing: the message names the
# file, the previous project is whole, nothing is cut short and nothing is left behind. Mounting needs root; without it this is skipped.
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

# ---- publishing onto a full disk ----
# Every file in the site is either missing or whole: it matches the same file published with room.
whole() { (cd "$D/site" && for f in $(find . -type f); do cmp -s "$f" "$T/ref/$f" || { echo "  cut: $f"; return 1; }; done); }
temps() { find "$D/site" -name '*.tmp' | wc -l; }
head -c 65536 /dev/urandom > "$T/big.txt"
"$HOST" new "$T/w.tdp" >/dev/null
"$HOST" relink "$T/w.tdp" 0 "file://$T/big.txt" >/dev/null
F=(--folder 'js|scripts' --folder 'txt|docs')
"$HOST" publish "$T/w.tdp" "$T/ref" "${F[@]}" >/dev/null
rm -f "$D/p.tdp"

fill_leaving 8192
out=$("$HOST" publish "$T/w.tdp" "$D/site" "${F[@]}" 2>&1); rc=$?
check "a script file that does not fit is named (the first, the smaller, fits)" '[ $rc -eq 1 ] && echo "$out" | grep -q "could not be written: jquery.dlmenu.js is missing"'
check "nothing in the site is cut short and no temporary file is left" 'whole && [ "$(temps)" -eq 0 ]'

rm -f "$D/filler"
"$HOST" publish "$T/w.tdp" "$D/site" "${F[@]}" >/dev/null
fill_leaving 8192
out=$("$HOST" publish "$T/w.tdp" "$D/site" "${F[@]}" 2>&1); rc=$?
check "publishing again onto a full disk names the file it could not replace" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "could not be written: jquery.dlmenu.js was not replaced"'
check "the site published before is whole" 'whole && [ "$(temps)" -eq 0 ] && [ -f "$D/site/index.html" ]'

rm -rf "$D/site"
fill_leaving 40960
out=$("$HOST" publish "$T/w.tdp" "$D/site" "${F[@]}" 2>&1); rc=$?
check "a linked file that does not fit is named with its page" \
  '[ $rc -eq 1 ] && echo "$out" | grep -qF "could not copy '"'"'$T/big.txt'"'"', linked from the page index, to '"'"'$D/site/docs/big.txt'"'"'"'
check "the script files that fitted are whole, the copy is not there" 'whole && [ ! -e "$D/site/docs/big.txt" ] && [ "$(temps)" -eq 0 ]'

rm -rf "$D/site"
"$HOST" relink "$T/w.tdp" 0 "https://example.org/" >/dev/null
fill_leaving 40960
out=$("$HOST" publish "$T/w.tdp" "$D/site" "${F[@]}" 2>&1); rc=$?
check "jQuery that does not fit is named" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "cannot write .*site/scripts/jquery-1.11.1.min.js.: No space left on device"'
check "and nothing is cut short" 'whole && [ "$(temps)" -eq 0 ]'

# ---- a page that does not fit ----
# The pages before it are whole and in place, it and those after are not there, nothing is left.
rm -rf "$D/site"
PAGES=$(seq -s, -f 'p%g' 1 12)
"$HOST" new "$T/m.tdp" --pages "$PAGES" >/dev/null
"$HOST" publish "$T/m.tdp" "$T/ref" >/dev/null
kb() { echo $(( ($(stat -c %s "$1") + 4095) / 4096 * 4096 )); }
room=$(( $(kb "$T/ref/jquery-1.11.1.min.js") + $(kb "$T/ref/jquery.dlmenu.js") + $(kb "$T/ref/modernizr.custom.js") ))
room=$(( room + 4 * $(kb "$T/ref/p1.html") + 2048 ))
fill_leaving $room
out=$("$HOST" publish "$T/m.tdp" "$D/site" 2>&1); rc=$?
failed=$(echo "$out" | sed -n "s|.*cannot write '$D/site/\(p[0-9]*\)\.html': No space left on device (a file there before is unchanged).*|\1|p")
check "the page that does not fit is named" '[ $rc -eq 1 ] && [ -n "$failed" ]'
n=${failed#p}
before=$(seq -s" " -f "p%g.html" 1 $((n - 1)))
check "the pages before it are whole, it and the later ones are not there, nothing is left" \
  'whole && [ "$(temps)" -eq 0 ] && [ "$(cd "$D/site" && ls -v p*.html | tr "\n" " ")" = "$before " ]'
check "each page written is told, in order, before the failure" \
  '[ "$(echo "$out" | grep "^wrote " | sed "s|.*/||" | tr "\n" " ")" = "$before " ]'
rm -f "$D/filler"

finish
