#!/usr/bin/env bash
# Publishing never writes through a link: links planted in the publish folder are replaced, a
# sub-folder that is a link is followed only to a folder inside the site, and a linked file is
# copied only when it leads to a regular file; nothing outside the folders changes. A write
# that fails leaves no file cut short.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
tree_sum() { (cd "$1" && find . -type f -o -type l | sort | while read -r f; do printf '%s ' "$f"; [ -L "$f" ] && readlink "$f" || sha256sum < "$f"; done) | sha256sum; }

mkdir -p "$T/outside" "$T/src/dir.txt"
for v in 1 2 3 4 5 6 7; do echo "victim $v" > "$T/outside/v$v"; done
echo "the notes" > "$T/src/Notes.txt"
ln -s Notes.txt "$T/src/via-link.txt"
mkfifo "$T/src/fifo.txt"
ln -s fifo.txt "$T/src/to-fifo.txt"
"$HOST" new "$T/p.tdp" >/dev/null
i=0
for f in Notes.txt via-link.txt fifo.txt to-fifo.txt dir.txt missing.txt; do
  "$HOST" relink "$T/p.tdp" $i "file://$T/src/$f" >/dev/null
  i=$((i + 1))
done
F=(--folder 'js|scripts' --folder 'txt|docs')
timeout 120 "$HOST" publish "$T/p.tdp" "$T/ref" "${F[@]}" >/dev/null
outside=$(tree_sum "$T/outside")

# ---- links planted where the host and the module write ----
mkdir -p "$T/site/scripts" "$T/site/docs"
ln -s "$T/outside/v1" "$T/site/index.html"
ln -s "$T/outside/v2" "$T/site/index.html.tmp"
ln -s "$T/outside/v3" "$T/site/scripts/jquery.dlmenu.js"
ln -s "$T/outside/v4" "$T/site/scripts/modernizr.custom.js"
ln -s "$T/outside/v5" "$T/site/scripts/jquery-1.11.1.min.js"
ln -s "$T/outside/v6" "$T/site/docs/Notes.txt"
ln -s "$T/outside/v7" "$T/site/docs/via-link.txt"
out=$(timeout 120 "$HOST" publish "$T/p.tdp" "$T/site" "${F[@]}" 2>&1); rc=$?
check "publishing over planted links succeeds without hanging" '[ $rc -eq 0 ]'
check "nothing outside the publish folder changed" '[ "$(tree_sum "$T/outside")" = "$outside" ]'
check "every planted link is now the published file itself" \
  'for f in index.html scripts/jquery.dlmenu.js scripts/modernizr.custom.js scripts/jquery-1.11.1.min.js docs/Notes.txt docs/via-link.txt; do
     [ -f "$T/site/$f" ] && [ ! -L "$T/site/$f" ] && cmp -s "$T/ref/$f" "$T/site/$f" || { echo "  $f"; false; }; done'
check "a link planted at the old temporary name is left alone" '[ -L "$T/site/index.html.tmp" ]'
check "a linked file that leads to a regular file is copied" '[ "$(cat "$T/site/docs/via-link.txt")" = "the notes" ]'
for f in fifo.txt to-fifo.txt dir.txt; do
  check "the linked $f is skipped and named with its page" \
    'echo "$out" | grep -qF "note: the page index links '"'"'file://$T/src/$f'"'"', which is not a regular file" && [ ! -e "$T/site/docs/$f" ]'
done
check "a missing linked file is named" 'echo "$out" | grep -qF "links '"'"'file://$T/src/missing.txt'"'"', which does not exist"'
check "the FIFO is still a FIFO" '[ -p "$T/src/fifo.txt" ]'
check "no temporary file is left in the site" '[ -z "$(find "$T/site" -name "*.tmp" ! -name index.html.tmp)" ]'

# ---- sub-folders that are links ----
mkdir "$T/s2"
ln -s "$T/outside" "$T/s2/scripts"
out=$("$HOST" publish "$T/p.tdp" "$T/s2" "${F[@]}" 2>&1); rc=$?
check "a sub-folder linked outside the site is refused, naming it" \
  '[ $rc -ne 0 ] && echo "$out" | grep -qF "the sub-folder '"'"'$T/s2/scripts'"'"' of the publish folder is a link to '"'"'$T/outside'"'"', outside the publish folder"'
check "and nothing is written through it" '[ "$(tree_sum "$T/outside")" = "$outside" ] && [ ! -e "$T/s2/index.html" ]'
mkdir -p "$T/s3/real"
ln -s real "$T/s3/scripts"
check "a sub-folder linked to a folder inside the site is followed" \
  '"$HOST" publish "$T/p.tdp" "$T/s3" "${F[@]}" >/dev/null && cmp -s "$T/ref/scripts/jquery.dlmenu.js" "$T/s3/real/jquery.dlmenu.js" && [ -L "$T/s3/scripts" ]'
mkdir "$T/s4"
ln -s "$T/s4/nowhere" "$T/s4/docs"
check "a sub-folder link that leads nowhere is refused" '! "$HOST" publish "$T/p.tdp" "$T/s4" "${F[@]}" 2>&1 | grep -q "^open" && [ ! -e "$T/s4/nowhere" ]'
# Beside the site under a longer name that begins with the site's: still outside it.
mkdir -p "$T/s5" "$T/s5-other"
ln -s "$T/s5-other" "$T/s5/scripts"
check "a sub-folder linked to a folder whose name begins with the site's is refused" \
  '! "$HOST" publish "$T/p.tdp" "$T/s5" "${F[@]}" >/dev/null 2>&1 && [ -z "$(ls -A "$T/s5-other")" ]'

# ---- a file-size limit under the module's writes ----
out=$( (ulimit -f 8; "$HOST" publish "$T/p.tdp" "$T/lim" "${F[@]}") 2>&1); rc=$?
check "past the file-size limit publish fails with a message naming the file, not a signal" \
  '[ $rc -eq 1 ] && echo "$out" | grep -q "could not be written: jquery.dlmenu.js is missing"'
check "the file that fitted is whole, the other absent, no temporary file left" \
  'cmp -s "$T/ref/scripts/modernizr.custom.js" "$T/lim/scripts/modernizr.custom.js" && [ ! -e "$T/lim/scripts/jquery.dlmenu.js" ] && [ -z "$(find "$T/lim" -name "*.tmp")" ]'

finish
