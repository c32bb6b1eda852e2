#!/usr/bin/env bash
# A menu whose markup no page can hold (chains 1,000 deep indent each line by up to 3,000
# spaces: 300 chains need more than 2^31 characters) is refused at once, saying what is too
# large and why; a publish writes no page of it. The project is made with the test tool.
set -u
HOST=$1
EDIT=$(dirname "$HOST")/tdp-edit
. "$(dirname "$0")/checks.sh"
[ -x "$EDIT" ] || { echo "no tdp-edit beside the host: skipped"; exit 77; }

"$HOST" new "$T/huge.tdp" >/dev/null
"$EDIT" "$T/huge.tdp" --chains 300=1000 >/dev/null

# A host that tried would take gigabytes before failing: its memory is capped, except under
# the address sanitizer, which reserves more than the cap for itself.
cap() { if [ -n "${ASAN_OPTIONS+set}" ]; then "$@"; else (ulimit -v 4000000; "$@"); fi; }
for what in "get html" "publish"; do
  if [ "$what" = publish ]; then
    out=$(cap "$HOST" publish "$T/huge.tdp" "$T/site" 2>&1 >/dev/null); rc=$?
  else
    out=$(cap "$HOST" get "$T/huge.tdp" html 2>&1 >/dev/null); rc=$?
  fi
  check "$what fails in words, naming the size, the limit and the depth" \
    '[ $rc -ne 0 ] && echo "$out" | grep -q "the menu is too large to publish: its markup would take at least 2,2[0-9,]* characters, more than the 2,147,483,632 a page.s text can hold; it has 300,000 items nested up to 1,000 levels deep"'
  check "$what says nothing of running out of memory" '! echo "$out" | grep -qi "bad_alloc"'
done
check "the publish wrote no page" '[ ! -e "$T/site/index.html" ]'
finish
