#!/usr/bin/env bash
# The get WHATs of the published texts: what publish takes from each object, as the object
# gives it.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about >/dev/null
"$HOST" new "$T/f.tdp" --pages index >/dev/null
"$EDIT" "$T/f.tdp" --breakpoint-size 0=16 --breakpoint-size 1=8 >/dev/null
"$HOST" new "$T/two.tdp" --pages index --objects 2 >/dev/null
"$EDIT" "$T/two.tdp" --object 1 --animation 3 >/dev/null

check "get css is the base and effect block" '[ "$("$HOST" get "$T/p.tdp" css | wc -l)" -eq 234 ]'
check "get css follows the object's effect" '[ "$("$HOST" get "$T/two.tdp" css --object 1 | wc -l)" -eq 228 ]'
check "get bpcss writes the breakpoint's size" \
  '[ "$("$HOST" get "$T/f.tdp" bpcss --breakpoint 0 | tr -d "\r" | tr "\n" "|")" = ".dl-menuwrapper|{|   font-size: 21px;|}|" ]'
check "get css after --load uses the loaded size" '"$HOST" get "$T/f.tdp" css --load 1 | tr -d "\r" | grep -qx "   font-size: 11px;"'
check "get header follows --folder" \
  '[ "$("$HOST" get "$T/p.tdp" header --folder "js|lib" | grep -c "src=\"lib/")" -eq 2 ]'
PLACEHOLDER="   \$('#\$ID\$').dlmenu({"
check "get ready has the placeholder" '"$HOST" get "$T/p.tdp" ready | grep -qF "$PLACEHOLDER"'
check "get fonts lists the family" '[ "$("$HOST" get "$T/p.tdp" fonts)" = Arial ]'
check "get resources lists the page's include list once" '[ "$("$HOST" get "$T/two.tdp" resources)" = "jquery-1.11.1.min.js" ]'

finish
