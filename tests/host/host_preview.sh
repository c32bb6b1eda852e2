#!/usr/bin/env bash
# preview draws the design view into a PNG; get minsize; demo writes preview.png.
set -u
HOST=$1
PIXELS="$(dirname "$0")/png-pixels.mjs"
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about --objects 2 >/dev/null
check "preview writes a PNG" '"$HOST" preview "$T/p.tdp" "$T/a.png" >/dev/null && [ "$(head -c 4 "$T/a.png" | tail -c 3)" = PNG ]'

# Stored size 100 x 48: the 48-pixel square, three white bars 32 x 6 at x 8 and y 8, 20, 32, white beyond.
#            size   square corners      bar 1 corners   left of / below bar 1  bar 3 corners  right of the square
points="0,0 47,0 0,47 47,47 8,8 39,13 7,8 8,14 40,8 8,20 39,25 8,32 39,37 8,38 48,0 99,47"
want="100 48 424242 424242 424242 424242 ffffff ffffff 424242 424242 424242 ffffff ffffff ffffff ffffff 424242 ffffff ffffff"
got=$(node "$PIXELS" "$T/a.png" $points)
check "the default object is drawn at its place" '[ "$got" = "$want" ] || { echo "  got  $got"; echo "  want $want"; false; }'

check "page and object are chosen" '"$HOST" preview "$T/p.tdp" "$T/b.png" --page about --object 1 >/dev/null && [ -s "$T/b.png" ]'
check "an unknown page is refused" '! "$HOST" preview "$T/p.tdp" "$T/c.png" --page nowhere 2>/dev/null && [ ! -e "$T/c.png" ]'
check "an object outside the page is refused" '! "$HOST" preview "$T/p.tdp" "$T/c.png" --object 2 2>/dev/null && [ ! -e "$T/c.png" ]'
check "an unwritable output is an error" '! "$HOST" preview "$T/p.tdp" "$T/no/such/dir/x.png" 2>/dev/null'

check "get minsize gives width and height" '[ "$("$HOST" get "$T/p.tdp" minsize)" = "10 45" ]'

# A stored rectangle with no width cannot be drawn: patch the first object's right edge to 0.
cp "$T/p.tdp" "$T/flat.tdp"
offset=$(grep -obUaP '\x64\x00\x00\x00\x30\x00\x00\x00' "$T/flat.tdp" | head -1 | cut -d: -f1)
printf '\0\0\0\0' | dd of="$T/flat.tdp" bs=1 seek="$offset" conv=notrunc status=none
out=$("$HOST" preview "$T/flat.tdp" "$T/flat.png" 2>&1); rc=$?
check "an empty stored size is refused with the size" '[ $rc -ne 0 ] && echo "$out" | grep -q "0 x 48" && [ ! -e "$T/flat.png" ]'

"$HOST" demo "$T/demo" >/dev/null
check "demo writes preview.png" '[ "$(node "$PIXELS" "$T/demo/preview.png" 0,0 8,8 60,10)" = "100 48 424242 ffffff ffffff" ]'

finish
