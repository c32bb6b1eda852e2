#!/usr/bin/env bash
# The command line as its users expect it: --version, COMMAND --help, get without WHAT, and
# tdp-edit's help and range checks.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"

out=$("$HOST" --version); rc=$?
check "--version names the program and a version" '[ $rc -eq 0 ] && [[ "$out" =~ ^tierdrop-host\ [0-9]+\.[0-9]+ ]]'
commands=$("$HOST" --help | awk '/^commands:/{on=1; next} on && /^  [a-z]/{print $1}')
check "--help lists the commands and how to ask about one" \
  '[ "$(echo $commands | wc -w)" -ge 8 ] && "$HOST" --help | grep -q "COMMAND --help"'
bad=""
for c in $commands; do
  # Help needs no module and no project, and wins over everything else on the line.
  for form in "$c --help" "$c -h" "$c nothing.tdp --help" "help $c"; do
    out=$("$HOST" --plugin "$T/none.uswx" $form 2>&1); rc=$?
    [ $rc -eq 0 ] && [ "$(echo "$out" | head -1 | cut -d' ' -f1-3)" = "usage: tierdrop-host $c" ] || bad="$bad [$form]"
  done
  [ "$("$HOST" $c --help | wc -l)" -ge 3 ] || bad="$bad [$c: no description]"
done
check "every command answers --help with its usage and a description${bad}" '[ -z "$bad" ]'
check "publish and get explain the folder entry" \
  '"$HOST" publish --help | grep -q "EXT|FOLDER" && "$HOST" publish --help | grep -qF "'"'js|scripts'"'" && "$HOST" get --help | grep -q "EXT|FOLDER"'

"$HOST" new "$T/p.tdp" >/dev/null
whats=$("$HOST" get "$T/p.tdp"); rc=$?
check "get without WHAT lists every WHAT with a line each" \
  '[ $rc -eq 0 ] && for w in html css bpcss header ready resources fonts site minsize; do echo "$whats" | grep -Eq "^  $w +[a-z]" || exit 1; done'
check "get without a project lists them too" '[ "$("$HOST" get)" = "$whats" ]'
out=$("$HOST" frobnicate 2>&1 >/dev/null); rc=$?
check "an unknown command is refused with the usage" '[ $rc -eq 2 ] && echo "$out" | grep -q "^usage:"'

out=$("$EDIT" --help); rc=$?
check "tdp-edit --help lists its settings" '[ $rc -eq 0 ] && echo "$out" | grep -q "^usage: tdp-edit" && echo "$out" | grep -q -- "--animation I"'
cp "$T/p.tdp" "$T/before.tdp"
bad=""
for args in "--animation 5" "--animation -1" "--font-size 5" "--font-size 97" "--font-style 4" \
            "--breakpoint-size -1=10" "--breakpoint-size 0=200" "--object -1 --animation 1" "--colour text=12345G" \
            "--animation two"; do
  out=$("$EDIT" "$T/p.tdp" $args 2>&1); rc=$?
  { [ $rc -ne 0 ] && [[ "$out" == "tdp-edit: "* ]] && cmp -s "$T/p.tdp" "$T/before.tdp"; } || bad="$bad [$args]"
done
check "tdp-edit refuses values out of range with a message and leaves the file${bad}" '[ -z "$bad" ]'
check "tdp-edit takes the ends of each range" \
  '"$EDIT" "$T/p.tdp" --animation 4 --font-size 96 --font-style 3 --breakpoint-size 0=6 >/dev/null &&
   "$HOST" get "$T/p.tdp" css | tr -d "\r" | grep -qx "   font-size: 128px;"'
finish
