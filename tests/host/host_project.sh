#!/usr/bin/env bash
# new, get html, links and relink, resave giving identical bytes, corrupt files refused.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about >/dev/null
check "new writes a project" '[ -s "$T/p.tdp" ] && [ "$(head -c 8 "$T/p.tdp")" = TDPROJ01 ]'
check "new refuses to replace a project" '! "$HOST" new "$T/p.tdp" 2>/dev/null'
for name in ../x . ..; do
  check "the page name '$name' is refused" '! "$HOST" new "$T/bad.tdp" --pages "$name" 2>/dev/null && [ ! -e "$T/bad.tdp" ]'
done

"$HOST" get "$T/p.tdp" html --page about > "$T/about.html"
check "get html starts with the wrapper" 'head -c 40 "$T/about.html" | grep -q "^<div id=\"\$ID\$\" class=\"dl-menuwrapper\">"'
check "get html ends with CR LF and nothing added" '[ "$(tail -c 8 "$T/about.html" | od -An -c | tr -d " ")" = "</div>\r\n" ]'
check "get html has 32 items" '[ "$(grep -o "<li>" "$T/about.html" | wc -l)" -eq 32 ]'

check "links lists 32 items" '[ "$("$HOST" links "$T/p.tdp" | head -1)" = 32 ] && [ "$("$HOST" links "$T/p.tdp" | wc -l)" -eq 33 ]'
"$HOST" relink "$T/p.tdp" 31 "https://example.org/about?a=1&b=2" >/dev/null
check "relink changes one item" '"$HOST" links "$T/p.tdp" | grep -qxF "31	https://example.org/about?a=1&b=2"'
check "relink reaches the markup" '"$HOST" get "$T/p.tdp" html | grep -qF "<a href=\"https://example.org/about?a=1&b=2\">About</a>"'
check "relink keeps other pages" '! "$HOST" get "$T/p.tdp" html --page about | grep -q example.org'
check "relink refuses an index outside the items" '! "$HOST" relink "$T/p.tdp" 32 x 2>/dev/null && ! "$HOST" relink "$T/p.tdp" -1 x 2>/dev/null && ! "$HOST" relink "$T/p.tdp" 1x x 2>/dev/null'
"$HOST" relink "$T/p.tdp" 4 "Caf$(printf '\xc3\xa9') & <more>" >/dev/null

"$HOST" resave "$T/p.tdp" "$T/q.tdp" >/dev/null
check "resave gives identical bytes" 'cmp -s "$T/p.tdp" "$T/q.tdp"'

cp "$T/p.tdp" "$T/keep.tdp"
size=$(stat -c %s "$T/p.tdp")
head -c $((size - 5)) "$T/p.tdp" > "$T/cut.tdp"
out=$("$HOST" get "$T/cut.tdp" html 2>&1 >/dev/null); rc=$?
check "a cut file is refused with its name and offset" '[ $rc -ne 0 ] && echo "$out" | grep -q "cut.tdp" && echo "$out" | grep -q "byte offset"'
check "a refused file writes nothing on stdout" '[ -z "$("$HOST" get "$T/cut.tdp" html 2>/dev/null)" ]'
printf 'NOTAPROJ' > "$T/junk.tdp"
check "a foreign file is refused" '! "$HOST" links "$T/junk.tdp" 2>/dev/null'
check "a missing file is refused" '! "$HOST" links "$T/none.tdp" 2>/dev/null'
check "relink on a damaged file leaves it as it was" '! "$HOST" relink "$T/cut.tdp" 0 x 2>/dev/null && [ "$(stat -c %s "$T/cut.tdp")" -eq $((size - 5)) ]'
check "an unknown WHAT names the known ones" '"$HOST" get "$T/p.tdp" nothing 2>&1 | grep -q "known: .*html"'
check "an unknown option is refused" '! "$HOST" links "$T/p.tdp" --pgae x 2>/dev/null'

"$HOST" info --bitmap "$T/t.bmp" > "$T/info.txt"
check "info names the toolbar text and version" 'grep -qx "toolbar text: Tierdrop" "$T/info.txt" && grep -qx "version: 10" "$T/info.txt"'
check "the bitmap file is 822 bytes" '[ "$(stat -c %s "$T/t.bmp")" -eq 822 ] && [ "$(head -c 2 "$T/t.bmp")" = BM ]'

# A crafted file whose page name leads out of the publish folder is refused.
"$HOST" new "$T/evil.tdp" --pages aaaaaa >/dev/null
perl -0777 -pi -e 's/a\0a\0a\0a\0a\0a\0/.\0.\0\/\0e\0v\0x\0/' "$T/evil.tdp"
out=$("$HOST" links "$T/evil.tdp" 2>&1 >/dev/null); rc=$?
check "a page name with a folder in a file is refused" '[ $rc -ne 0 ] && echo "$out" | grep -q "cannot be a page name"'

finish
