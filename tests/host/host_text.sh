#!/usr/bin/env bash
# Outside text reaches the module only as well-formed UTF-8; checks run on the decoded text.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
sum() { sha256sum "$1" | cut -d' ' -f1; }

"$HOST" new "$T/p.tdp" >/dev/null
before=$(sum "$T/p.tdp")

# Overlong dots decode to "../escape" in a lax decoder: both script files would land in $T/escape.
mkdir -p "$T/site"
out=$("$HOST" publish "$T/p.tdp" "$T/site/out" --folder $'js|\xc0\xae\xc0\xae/escape' 2>&1); rc=$?
check "an overlong folder entry is refused, naming the argument and the offset" \
  '[ $rc -ne 0 ] && echo "$out" | grep -q "argument 5, after --folder, is not valid UTF-8 (byte offset 3)" && echo "$out" | grep -qF "js|\xC0\xAE"'
check "nothing is written inside or outside the publish folder" '[ ! -e "$T/escape" ] && [ ! -e "$T/site/escape" ] && [ ! -e "$T/site/out" ]'

# Each kind of fault, in each place an argument reaches the module.
for bytes in $'\xc0\xae' $'\xe0\x80\xaf' $'\xed\xa0\x80' $'\xf4\x90\x80\x80' $'ok\xe2\x82'; do
  shown=$(printf %s "$bytes" | od -An -tx1 | tr -d ' ')
  check "new --pages refuses $shown and writes nothing" '! "$HOST" new "$T/n.tdp" --pages "index,$bytes" 2>/dev/null && [ ! -e "$T/n.tdp" ]'
  check "relink refuses $shown and keeps the project" '! "$HOST" relink "$T/p.tdp" 0 "file://$bytes" 2>/dev/null && [ "$(sum "$T/p.tdp")" = "$before" ]'
  check "get --folder refuses $shown" '[ -z "$("$HOST" get "$T/p.tdp" header --folder "js|$bytes" 2>/dev/null)" ]'
done

# A decoded entry that leads outside is refused as before, with either separator.
for entry in 'js|..\up' 'js|a/../../up' 'js|/abs'; do
  check "the folder entry $entry is refused" '! "$HOST" publish "$T/p.tdp" "$T/o" --folder "$entry" 2>&1 | grep -q "^open" && [ ! -e "$T/up" ] && [ ! -e /abs/jquery.dlmenu.js ]'
done
# Lower case is taken on the decoded text, as the module does: the host finds the scripts where it put them.
check "a non-ASCII script folder is found in the module's lower case" \
  '"$HOST" publish "$T/p.tdp" "$T/u" --folder $'"'"'js|\xc3\x9cber'"'"' >/dev/null && [ -f "$T/u/"$'"'"'\xc3\xbcber'"'"'/jquery.dlmenu.js ]'

# A --site file with an overlong form is refused with its name and the offset (a byte-order mark counted).
printf '\xef\xbb\xbf<site><page name="\xc0\xae\xc0\xae"/></site>' > "$T/site.xml"
out=$("$HOST" get "$T/p.tdp" site --site "$T/site.xml" 2>&1 >/dev/null); rc=$?
check "a --site file that is not UTF-8 is refused with its name and offset" \
  '[ $rc -ne 0 ] && echo "$out" | grep -q "site.xml. is not valid UTF-8 (byte offset 21)"'

# A page name in a file that has no UTF-8 form (a lone surrogate) is refused.
"$HOST" new "$T/s.tdp" --pages aaaaaa >/dev/null
perl -0777 -pi -e 's/a\0a\0a\0a\0a\0a\0/a\0\0\xd8a\0a\0a\0a\0/' "$T/s.tdp"
out=$("$HOST" links "$T/s.tdp" 2>&1 >/dev/null); rc=$?
check "a page name with a lone surrogate is refused" '[ $rc -ne 0 ] && echo "$out" | grep -q "cannot be a page name"'

finish
