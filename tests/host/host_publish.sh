#!/usr/bin/env bash
# publish and demo end to end: the page around the objects, the files of the site, and refused
# publish folders.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"
count() { grep -o -- "$1" "$2" | wc -l; }

# ---- one page, no folders ----
"$HOST" new "$T/p.tdp" --pages index,about >/dev/null
"$HOST" publish "$T/p.tdp" "$T/site" > "$T/log"
check "publish prints each page and what to open" \
  'grep -qx "wrote $T/site/index.html" "$T/log" && grep -qx "wrote $T/site/about.html" "$T/log" && grep -q "^open $T/site/index.html" "$T/log"'
check "the site holds the pages and the three scripts" \
  '[ "$(cd "$T/site" && find . -type f | sort | tr "\n" " ")" = "./about.html ./index.html ./jquery-1.11.1.min.js ./jquery.dlmenu.js ./modernizr.custom.js " ]'
JQ=$(cd "$(dirname "$HOST")" && d=$PWD && while [ "$d" != / ] && [ ! -f "$d/node_modules/jquery/dist/jquery.min.js" ]; do d=$(dirname "$d"); done && echo "$d/node_modules/jquery/dist/jquery.min.js")
check "jQuery is the npm package's file" 'cmp -s "$JQ" "$T/site/jquery-1.11.1.min.js" && head -c 40 "$JQ" | grep -q "jQuery v1.11.1"'

P=$T/site/index.html
check "the page is an HTML5 document with language, charset, viewport and title" \
  'head -1 "$P" | grep -q "^<!DOCTYPE html>" && grep -q "<html lang=\"en\"" "$P" && grep -q "<meta charset=\"utf-8\">" "$P" &&
   grep -q "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">" "$P" && grep -q "<title>index</title>" "$P"'
check "jQuery loads before the module's two script tags" \
  '[ "$(grep -n "<script" "$P" | head -3 | cut -d: -f2- | tr -d "\r" | tr "\n" "|")" = "<script src=\"jquery-1.11.1.min.js\"></script>|<script type=\"text/javascript\" src=\"modernizr.custom.js\"></script>|<script type=\"text/javascript\" src=\"jquery.dlmenu.js\"></script>|" ]'
"$HOST" get "$T/p.tdp" css > "$T/css"
page=$(cat "$P")
# The menu's rules nested under its id, its keyframes named after it, the host's rules last.
# Selectors lose their trailing blanks there.
tr -d '\r' < "$T/css" | sed -e 's/ *$//' -e 's/\.dl-menuwrapper/\&&/g' \
  -e 's/\([ ]\)\(\(Sub\)\{0,1\}MenuAnim\(In\|Out\)\)/\1tdmenu-1-\2/g' | sort -u > "$T/want"
tr -d '\r' < "$P" | sed -n '/^<style>$/,/^<\/style>$/p' | sed 's/ *$//' > "$T/style"
check "one style element holding the menu's stylesheet, nested under its id" \
  '[ "$(count "<style>" "$P")" -eq 1 ] && [ "$(sed -n 2,4p "$T/style" | tr "\n" "|")" = "#tdmenu-1|{|&.dl-menuwrapper|" ] &&
   [ -z "$(grep -vxF -f "$T/style" "$T/want")" ] && grep -q "^@keyframes tdmenu-1-MenuAnimIn$" "$T/style"'
check "the host's rules for the menu come last" \
  '[ "$(grep -n "^#tdmenu-1$" "$T/style" | cut -d: -f1 | tr "\n" " ")" = "2 $(grep -n "^#tdmenu-1$" "$T/style" | tail -1 | cut -d: -f1) " ] &&
   grep -A200 "^#tdmenu-1$" "$T/style" | tail -n +3 | grep -q ":focus-visible" && ! grep -q "dir=" "$P"'
check "the menu sits in a labelled nav with its id in place of \$ID\$" \
  'grep -q "<nav aria-label=\"Site menu\">" "$P" && grep -q "<div id=\"tdmenu-1\" class=\"dl-menuwrapper\">" "$P" && ! grep -qF "\$ID\$" "$P"'
READY="   \$('#tdmenu-1').dlmenu({"
check "one ready block runs the script with the same id" '[ "$(count "\$(document).ready" "$P")" -eq 1 ] && grep -qF "$READY" "$P"'
check "no breakpoints, no media rule" '! grep -q "@media" "$P"'

size=$(($(stat -c %s "$T/site/jquery.dlmenu.js") + $(stat -c %s "$T/site/modernizr.custom.js")))
check "the menu's two script files weigh at most 16,427 bytes together ($size)" '[ $size -le 16427 ]'

# Publishing again replaces every file.
echo stale > "$T/site/jquery.dlmenu.js"
echo stale > "$T/site/about.html"
"$HOST" publish "$T/p.tdp" "$T/site" >/dev/null
check "publishing again overwrites the site" '! grep -q stale "$T/site/jquery.dlmenu.js" && ! grep -q stale "$T/site/about.html"'

# ---- folders, a linked file, breakpoints ----
mkdir -p "$T/src"
echo "the notes" > "$T/src/Notes.TXT"
"$HOST" new "$T/f.tdp" --pages index >/dev/null
"$HOST" relink "$T/f.tdp" 0 "file://$T/src/Notes.TXT" >/dev/null
"$HOST" relink "$T/f.tdp" 31 "file://$T/src/missing.txt" >/dev/null
"$EDIT" "$T/f.tdp" --breakpoint-size 0=16 --breakpoint-size 1=8 >/dev/null
"$HOST" publish "$T/f.tdp" "$T/fsite" --folder 'js|Old' --folder 'JS|Scripts' --folder 'txt|Docs' --breakpoints 480,768 >/dev/null
F=$T/fsite/index.html
check "scripts go to the later js folder, in lower case" \
  '[ "$(cd "$T/fsite/scripts" && ls | tr "\n" " ")" = "jquery-1.11.1.min.js jquery.dlmenu.js modernizr.custom.js " ] && [ ! -e "$T/fsite/old" ]'
check "the page loads every script from the script folder" \
  '[ "$(grep -c "src=\"scripts/" "$F")" -eq 3 ]'
check "the linked file is copied and linked, the missing one skipped" \
  'cmp -s "$T/src/Notes.TXT" "$T/fsite/docs/Notes.TXT" && grep -qF "<a href=\"./docs/Notes.TXT\">Home</a>" "$F" && [ "$(ls "$T/fsite/docs")" = Notes.TXT ]'
tr -d '\r' < "$F" | awk '/^@media/{m=$0} /font-size/{print (m ? m : "main") ": " $2}' > "$T/sizes"
check "each breakpoint has its media rule, the narrower last" \
  '[ "$(tr "\n" "|" < "$T/sizes")" = "main: 13px;|@media (max-width: 768px): 11px;|@media (max-width: 480px): 21px;|" ]'
check "a folder entry leading outside the site is refused" \
  '! "$HOST" publish "$T/f.tdp" "$T/x1" --folder "js|../up" 2>"$T/err" && grep -q "outside" "$T/err" && [ ! -e "$T/up" ]'
for widths in 480,wide 0,480 480,-1; do
  check "the breakpoint widths $widths are refused" '! "$HOST" publish "$T/f.tdp" "$T/x2" --breakpoints $widths 2>/dev/null'
done

# ---- two menus on one page ----
"$HOST" new "$T/two.tdp" --pages index --objects 2 >/dev/null
"$EDIT" "$T/two.tdp" --object 1 --animation 3 >/dev/null
"$HOST" publish "$T/two.tdp" "$T/two" >/dev/null
W=$T/two/index.html
check "two menus get their own ids, labels and ready scripts" \
  'grep -q "id=\"tdmenu-1\"" "$W" && grep -q "id=\"tdmenu-2\"" "$W" && grep -q "aria-label=\"Site menu 1\"" "$W" &&
   grep -q "aria-label=\"Site menu 2\"" "$W" && [ "$(count ".dlmenu({" "$W")" -eq 2 ]'
tr -d '\r' < "$W" > "$T/two.txt"
check "each menu's rules and keyframes are its own" \
  '[ "$(grep -c "^#tdmenu-[12]$" "$T/two.txt")" -eq 2 ] && grep -qx ":is(#tdmenu-1, #tdmenu-2)" "$T/two.txt" &&
   grep -qx "@keyframes tdmenu-1-MenuAnimIn" "$T/two.txt" && grep -qx "@keyframes tdmenu-2-MenuAnimIn" "$T/two.txt" &&
   ! grep -q " MenuAnim" "$T/two.txt"'
check "two menus still load each script once" \
  '[ "$(count "jquery.dlmenu.js" "$W")" -eq 1 ] && [ "$(count "jquery-1.11.1.min.js" "$W")" -eq 1 ]'

# ---- language, direction and the back entries' text ----
"$HOST" publish "$T/two.tdp" "$T/he" --lang he --dir rtl --back-text 'חזרה "</script>' >/dev/null
H=$T/he/index.html
check "a page in another language, right to left, with its own back text" \
  'grep -q "<html lang=\"he\" dir=\"rtl\" class=\"no-js\">" "$H" &&
   grep -qF "   \$.fn.dlmenu.defaults.backText = \"חזרה \\\"\\u003C/script\\u003E\";" "$H" && grep -q "float: right;" "$H"'
grep -o "backText\|#tdmenu-[12]')\.dlmenu" "$H" | tr "\n" " " > "$T/order"
check "the back text is set before the menus start" '[ "$(cat "$T/order")" = "backText #tdmenu-1'"'"').dlmenu #tdmenu-2'"'"').dlmenu " ]'
bad=""
for args in "--lang e/n" "--lang -en" "--lang en-" "--lang ''" "--dir up" "--back-text ''"; do
  eval "\"\$HOST\" publish \"\$T/two.tdp\" \"\$T/bad\" $args" 2>/dev/null && bad="$bad [$args]"
done
check "unknown languages, directions and an empty back text are refused${bad}" '[ -z "$bad" ] && [ ! -e "$T/bad" ]'

# ---- folders that cannot be made or written ----
echo x > "$T/plainfile"
out=$("$HOST" publish "$T/p.tdp" "$T/plainfile/site" 2>&1); rc=$?
check "a publish folder under a file is refused with a message" '[ $rc -ne 0 ] && echo "$out" | grep -q "cannot create the publish folder"'
# Permissions mean nothing to root: run those checks as nobody then.
AS=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null && AS=(setpriv --reuid=65534 --regid=65534 --clear-groups) || AS=(none)
  # A checkout below a folder only root may enter (mktemp -d makes one) keeps nobody from the host.
  if [ "${AS[0]}" != none ] && ! "${AS[@]}" "$HOST" --version >/dev/null 2>&1; then
    AS=(none)
  fi
fi
if [ "${AS[0]:-}" != none ]; then
  chmod 755 "$T" && chmod 644 "$T/p.tdp"
  mkdir -p "$T/perm/locked" "$T/perm/js/ro" && chmod 777 "$T/perm" "$T/perm/js" && chmod 555 "$T/perm/locked" "$T/perm/js/ro"
  out=$("${AS[@]}" "$HOST" publish "$T/p.tdp" "$T/perm/locked" 2>&1); rc=$?
  check "a publish folder without write permission is refused" '[ $rc -ne 0 ] && echo "$out" | grep -q "cannot write into the publish folder"'
  out=$("${AS[@]}" "$HOST" publish "$T/p.tdp" "$T/perm/js" --folder 'js|ro' 2>&1); rc=$?
  check "a script folder that cannot be written is reported" '[ $rc -ne 0 ] && echo "$out" | grep -q "could not be written: modernizr.custom.js is missing"'
else
  echo "skipped: permission checks (root, and no other user here can run the host)"
fi
out=$(TIERDROP_JQUERY=$T/nothing.js "$HOST" publish "$T/p.tdp" "$T/nojq" 2>&1); rc=$?
check "a missing jQuery is reported and nothing is published" '[ $rc -ne 0 ] && echo "$out" | grep -q "TIERDROP_JQUERY" && [ ! -e "$T/nojq" ]'

# ---- smartlinks ----
"$HOST" new "$T/s.tdp" --pages index,about,contact >/dev/null
for page in index about contact; do
  for link in "0 smartlink://next" "1 smartlink://previous" "31 smartlink://print" "6 smartlink://parent"; do
    "$HOST" relink "$T/s.tdp" $link --page $page >/dev/null
  done
done
"$HOST" links "$T/s.tdp" --page contact > "$T/links.before"
"$HOST" publish "$T/s.tdp" "$T/ssite" >/dev/null
S=$T/ssite
check "next and previous lead to the neighbouring pages, the index page past either end" \
  'grep -qF "<a href=\"./about.html\">Home</a>" "$S/index.html" && grep -qF "<a href=\"./contact.html\">Home</a>" "$S/about.html" &&
   grep -qF "<a href=\"./index.html\">Home</a>" "$S/contact.html" && grep -qF "<a href=\"./index.html\">Blog</a>" "$S/index.html" &&
   grep -qF "<a href=\"./index.html\">Blog</a>" "$S/about.html" && grep -qF "<a href=\"./about.html\">Blog</a>" "$S/contact.html"'
check "browser actions and the parent page are resolved, no smartlink is published" \
  'grep -qF "<a href=\"javascript:window.print()\">About</a>" "$S/about.html" && grep -qF "<a href=\"./index.html\">HTML</a>" "$S/about.html" &&
   ! grep -q "smartlink:" "$S"/*.html'
"$HOST" links "$T/s.tdp" --page contact > "$T/links.after"
check "the project keeps its smartlinks" 'cmp -s "$T/links.before" "$T/links.after" && grep -qx "0	smartlink://next" "$T/links.after"'

# ---- a page of several megabytes, written in pieces ----
"$HOST" new "$T/big.tdp" >/dev/null
# Chains ten deep whose links hold text beyond ASCII (surrogate pairs too), "$ID$", and a '$'
# that starts no id.
awk 'BEGIN { for (i = 0; i < 30000; i++) { t = ""; for (k = 0; k < i % 10; k++) t = t "\t";
  u = (i % 3) ? sprintf("./caf\303\251-%d.html#\360\237\230\200", i) : sprintf("./p%d.html?id=$ID$&c=$5$ID", i);
  printf "%sItem %d\t%s\n", t, i, u } }' > "$T/big.menu"
"$EDIT" "$T/big.tdp" --menu "$T/big.menu" >/dev/null
"$HOST" publish "$T/big.tdp" "$T/bsite" >/dev/null
"$HOST" get "$T/big.tdp" html | sed 's/\$ID\$/tdmenu-1/g' > "$T/big.expected"
# The menu is what stands between the two lines of its nav.
sed -n '/^<nav aria-label="Site menu">\r$/,/^<\/nav>\r$/p' "$T/bsite/index.html" | sed '1d;$d' > "$T/big.published"
LAST=$(printf 'caf\xc3\xa9-29999.html#\xf0\x9f\x98\x80')
check "a large menu is published whole, each id and character in place" \
  '[ "$(wc -c < "$T/big.published")" -gt 3000000 ] && cmp -s "$T/big.expected" "$T/big.published" &&
   grep -qF "$LAST" "$T/big.published" && grep -qF "./p29997.html?id=tdmenu-1&c=\$5\$ID\"" "$T/big.published"'

# A menu whose markup is tens of megabytes, given back to the system as it is written.
"$HOST" new "$T/deep.tdp" >/dev/null
"$EDIT" "$T/deep.tdp" --chains 400=100 >/dev/null
"$HOST" publish "$T/deep.tdp" "$T/dsite" >/dev/null
"$HOST" get "$T/deep.tdp" html | sed 's/\$ID\$/tdmenu-1/g' > "$T/deep.expected"
sed -n '/^<nav aria-label="Site menu">\r$/,/^<\/nav>\r$/p' "$T/dsite/index.html" | sed '1d;$d' > "$T/deep.published"
check "a menu of tens of megabytes is published whole" \
  '[ "$(wc -c < "$T/deep.published")" -gt 30000000 ] && cmp -s "$T/deep.expected" "$T/deep.published"'
rm -rf "$T/dsite" "$T/deep.expected" "$T/deep.published"

# ---- demo ----
"$HOST" demo "$T/demo" > "$T/dlog"
check "demo publishes three pages and says what to open" \
  '[ -f "$T/demo/index.html" ] && [ -f "$T/demo/about.html" ] && [ -f "$T/demo/contact.html" ] && grep -q "open .*index.html" "$T/dlog"'
check "demo links Home and About" \
  'grep -qF "<a href=\"./index.html\">Home</a>" "$T/demo/contact.html" && grep -qF "<a href=\"./about.html\">About</a>" "$T/demo/contact.html"'

finish
