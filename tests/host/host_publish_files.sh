#!/usr/bin/env bash
# The files a publish writes: linked files of one name, a linked file in place of the site's own
# files, publishing again into the same folder, a link planted to the very source, two publishes
# into one folder at once, and temporary files left by writers killed part-way.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"

mkdir -p "$T/a/one" "$T/a/two" "$T/src"
echo "guide one" > "$T/a/one/Guide.PDF"
echo "guide two" > "$T/a/two/Guide.PDF"
echo "the notes" > "$T/src/notes.pdf"
echo "not the plug-in" > "$T/src/JQuery.DLMenu.js"
for f in jquery.dlmenu.js modernizr.custom.js jquery-1.11.1.min.js index.html; do echo "a linked $f" > "$T/src/$f"; done
# project NAME MENU-LINES...: one page "index" whose menu is the lines given (TEXT<TAB>URL).
project() {
  local name=$1; shift
  "$HOST" new "$T/$name.tdp" --force >/dev/null
  printf '%s\n' "$@" > "$T/$name.menu"
  "$EDIT" "$T/$name.tdp" --menu "$T/$name.menu" >/dev/null
}
TAB=$(printf '\t')

# ---- publishing again into the same folder ----
# NAME # menu lines (;-separated) # --folder entries of each run (,-separated) # FILE=SOURCE that must hold
while IFS='#' read -r name menu runs want; do
  IFS=';' read -r -a lines <<< "$menu"
  project "$name" "${lines[@]}"
  ok=1; log=""
  IFS=',' read -r -a each <<< "$runs"
  for r in "${each[@]}" "${each[@]}"; do
    eval "F=($r)"
    out=$("$HOST" publish "$T/$name.tdp" "$T/$name-site" "${F[@]}" 2>&1) || { ok=0; log="$log
$out"; }
  done
  for pair in $want; do cmp -s "$T/$name-site/${pair%%=*}" "${pair#*=}" || { ok=0; log="$log
  ${pair%%=*} is not ${pair#*=}"; }; done
  check "publishing again succeeds: $name$log" '[ $ok -eq 1 ]'
done <<EOF
two files of one name#One${TAB}file://$T/a/one/Guide.PDF;Two${TAB}file://$T/a/two/Guide.PDF#--folder 'pdf|Docs'#docs/Guide.PDF=$T/a/two/Guide.PDF
one file linked twice#A${TAB}file://$T/src/notes.pdf;B${TAB}file://$T/src/notes.pdf#--folder 'pdf|docs'#docs/notes.pdf=$T/src/notes.pdf
a parent and its child linking one file#A${TAB}file://$T/src/notes.pdf;${TAB}B${TAB}file://$T/src/notes.pdf#--folder 'pdf|docs'#docs/notes.pdf=$T/src/notes.pdf
the same names with and without a folder#A${TAB}file://$T/src/notes.pdf;B${TAB}./x.html#,--folder 'pdf|docs'#docs/notes.pdf=$T/src/notes.pdf notes.pdf=$T/src/notes.pdf
a name like a script's but for case#A${TAB}file://$T/src/JQuery.DLMenu.js#--folder 'js|scripts'#scripts/JQuery.DLMenu.js=$T/src/JQuery.DLMenu.js
EOF
CASE=$T/"a name like a script's but for case-site"
check "the plug-in stays the menu's own beside a linked file named like it but for case" \
  'grep -q "dlmenu" "$CASE/scripts/jquery.dlmenu.js" && ! grep -q "not the plug-in" "$CASE/scripts/jquery.dlmenu.js"'

out=$("$HOST" publish "$T/two files of one name.tdp" "$T/warned" --folder 'pdf|Docs' 2>&1 >/dev/null)
check "a collision is a warning on standard error naming both entries and the place" \
  'echo "$out" | grep -qF "warning: '"'"'file://$T/a/one/Guide.PDF'"'"' (page index, item 0) and '"'"'file://$T/a/two/Guide.PDF'"'"' (page index, item 1) are both published as '"'"'$T/warned/docs/Guide.PDF'"'"'"'
check "one file linked twice is no collision" \
  '! "$HOST" publish "$T/one file linked twice.tdp" "$T/quiet" --folder "pdf|docs" 2>&1 >/dev/null | grep -q warning'
check "a page links the later file, and both links lead to its place" \
  'grep -qF "<a href=\"./docs/Guide.PDF\">One</a>" "$T/warned/index.html" && grep -qF "<a href=\"./docs/Guide.PDF\">Two</a>" "$T/warned/index.html"'

# Two pages, each linking one of the two files: the later page's file is the one in place.
"$HOST" new "$T/pages.tdp" --pages index,about >/dev/null
"$HOST" relink "$T/pages.tdp" 0 "file://$T/a/one/Guide.PDF" --page index >/dev/null
"$HOST" relink "$T/pages.tdp" 0 "file://$T/a/two/Guide.PDF" --page about >/dev/null
out=$("$HOST" publish "$T/pages.tdp" "$T/pages" 2>&1 && "$HOST" publish "$T/pages.tdp" "$T/pages" 2>&1); rc=$?
check "across pages the later page's file wins, named, and publishing again succeeds" \
  '[ $rc -eq 0 ] && cmp -s "$T/a/two/Guide.PDF" "$T/pages/Guide.PDF" && echo "$out" | grep -qF "(page index, item 0) and '"'"'file://$T/a/two/Guide.PDF'"'"' (page about, item 0)"'

# ---- a linked file never takes the place of a file the publish writes ----
while IFS='#' read -r file folders what; do
  project refused "A${TAB}./a.html" "B${TAB}file://$T/src/$file"
  rm -rf "$T/refused-site"
  eval "F=($folders)"
  out=$("$HOST" publish "$T/refused.tdp" "$T/refused-site" "${F[@]}" 2>&1); rc=$?
  check "a linked $file ($folders) is refused, naming it, and nothing is written" \
    '[ $rc -ne 0 ] && echo "$out" | grep -qF "links '"'"'file://$T/src/$file'"'"', which would be published as" &&
     echo "$out" | grep -qF "in place of $what" && [ -z "$(find "$T/refused-site" -type f)" ]'
done <<EOF
jquery.dlmenu.js#--folder 'js|scripts'#the menu's script jquery.dlmenu.js
modernizr.custom.js##the menu's script modernizr.custom.js
jquery-1.11.1.min.js#--folder 'JS|Lib'#the script jquery-1.11.1.min.js
index.html#--folder 'html|.'#the page index
EOF

# ---- a link planted to the very file being copied ----
project planted "A${TAB}file://$T/src/notes.pdf"
mkdir -p "$T/planted/docs"
ln -s "$T/src/notes.pdf" "$T/planted/docs/notes.pdf"
out=$("$HOST" publish "$T/planted.tdp" "$T/planted" --folder 'pdf|docs' 2>&1); rc=$?
check "a link to the source itself is replaced by the copy" \
  '[ $rc -eq 0 ] && [ -f "$T/planted/docs/notes.pdf" ] && [ ! -L "$T/planted/docs/notes.pdf" ] &&
   cmp -s "$T/src/notes.pdf" "$T/planted/docs/notes.pdf" && [ "$(cat "$T/src/notes.pdf")" = "the notes" ]'

# ---- one publish at a time in a folder ----
# Two projects with the same pages, one menu on each page of one, two on each of the other.
pages=$(seq -s, -f 'page%g' 1 150)
"$HOST" new "$T/one.tdp" --pages "$pages" >/dev/null
"$HOST" new "$T/two.tdp" --pages "$pages" --objects 2 >/dev/null
mixed=0; failed=0
for round in 1 2 3 4 5 6; do
  "$HOST" publish "$T/one.tdp" "$T/both" >/dev/null 2>"$T/one.err" & a=$!
  "$HOST" publish "$T/two.tdp" "$T/both" >/dev/null 2>"$T/two.err" & b=$!
  wait $a || failed=$((failed + 1))
  wait $b || failed=$((failed + 1))
  navs=$(for f in "$T/both"/page*.html; do grep -c "<nav " "$f"; done | sort -u | wc -l)
  [ "$navs" -eq 1 ] || mixed=$((mixed + 1))
done
check "two publishes into one folder at once: none fails ($failed), no site mixes both ($mixed of 6)" \
  '[ $failed -eq 0 ] && [ $mixed -eq 0 ]'

# A publish that finds the folder locked says so and waits, writing nothing meanwhile.
mkdir "$T/held"
flock "$T/held" sh -c ': > "$1/locked"; i=0; while [ ! -e "$1/release" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done' sh "$T" & holder=$!
wait_for() { local i=0; while ! eval "$1" && [ $i -lt 300 ]; do sleep 0.1; i=$((i + 1)); done; eval "$1"; }
wait_for '[ -e "$T/locked" ]'
"$HOST" publish "$T/one.tdp" "$T/held" >/dev/null 2>"$T/held.err" & waiter=$!
wait_for 'grep -q "waiting for another publish" "$T/held.err"'
check "a publish into a folder being published says it waits, and writes nothing" \
  'grep -qF "waiting for another publish into '"'"'$T/held'"'"'" "$T/held.err" && [ -z "$(ls -A "$T/held")" ]'
touch "$T/release"
wait $holder
wait $waiter; rc=$?
check "and publishes once the folder is free" '[ $rc -eq 0 ] && [ -f "$T/held/page150.html" ]'

# ---- temporary files left by writers killed part-way ----
project stale "A${TAB}file://$T/src/notes.pdf"
"$HOST" publish "$T/stale.tdp" "$T/stale" --folder 'js|scripts' --folder 'pdf|docs' >/dev/null
old=(".index.html.AbCd3fGh.tmp" ".gone.html.x1y2z3w4.tmp" "scripts/.jquery.dlmenu.js.QWERTYui.tmp" "docs/.notes.pdf.12345678.tmp")
kept=(".index.html.tmp" ".index.html.ABC.tmp" "index.html.AbCd3fGh.tmp" ".index.html.AbCd3fGh.tmp.x")
for f in "${old[@]}" "${kept[@]}" ".held.html.HeLd1234.tmp"; do echo leftover > "$T/stale/$f"; touch -d '-1 hour' "$T/stale/$f"; done
echo fresh > "$T/stale/.fresh.html.FrEsH123.tmp"; touch -d '+1 hour' "$T/stale/.fresh.html.FrEsH123.tmp"
ln -s "$T/src/notes.pdf" "$T/stale/.link.html.LiNk1234.tmp"
# A writer still running holds its temporary file's lock.
flock "$T/stale/.held.html.HeLd1234.tmp" sh -c ': > "$1/writing"; i=0; while [ ! -e "$1/done" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done' sh "$T" & writer=$!
wait_for '[ -e "$T/writing" ]'
"$HOST" publish "$T/stale.tdp" "$T/stale" --folder 'js|scripts' --folder 'pdf|docs' >/dev/null; rc=$?
gone=""; for f in "${old[@]}"; do [ -e "$T/stale/$f" ] && gone="$gone $f"; done
check "publish removes old temporary files of its pattern in the folders it writes${gone:+ (left:$gone)}" '[ $rc -eq 0 ] && [ -z "$gone" ]'
left=""; for f in "${kept[@]}" .held.html.HeLd1234.tmp .fresh.html.FrEsH123.tmp .link.html.LiNk1234.tmp; do [ -e "$T/stale/$f" ] || [ -L "$T/stale/$f" ] || left="$left $f"; done
check "and keeps other names, a file a running writer holds, a fresh one and a link${left:+ (gone:$left)}" '[ -z "$left" ]'
touch "$T/done"; wait $writer

cp "$T/stale.tdp" "$T/saved.tdp"
for f in .saved.tdp.AbCd3fGh.tmp .other.tdp.AbCd3fGh.tmp; do echo leftover > "$T/$f"; touch -d '-1 hour' "$T/$f"; done
"$HOST" relink "$T/saved.tdp" 0 https://example.org/ >/dev/null
check "a save removes its own file's old temporary files, not another's" \
  '[ ! -e "$T/.saved.tdp.AbCd3fGh.tmp" ] && [ -e "$T/.other.tdp.AbCd3fGh.tmp" ]'

finish
