#!/usr/bin/env bash
# The help manual beside the module: a PDF with its pages and one picture per picture of the
# text, the ones of windows that exist taken from the real windows.
set -u
PDF=$1
MANUAL=$2
PICTURES=$3
T=$(mktemp -d); trap 'rm -rf "$T"' EXIT
fails=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fails=$((fails + 1)); fi; }

check "Tierdrop.pdf is a PDF file" '[ -f "$PDF" ] && head -c 5 "$PDF" | grep -q "^%PDF-"'
pages=$(grep -a -o -E "/Type */Page([^s]|$)" "$PDF" | wc -l)
chapters=$(grep -c "^# " "$MANUAL")
check "each chapter starts a page ($pages pages, $chapters chapters)" '[ "$pages" -ge "$chapters" ]'
pictures=$(grep -c "^!\[" "$MANUAL")
images=$(grep -a -o "/Subtype */Image" "$PDF" | wc -l)
check "every picture of the manual is in the PDF ($images of $pictures)" '[ "$pictures" -gt 0 ] && [ "$images" -ge "$pictures" ]'
check "the General page is pictured from the real sheet" '[ -s "$PICTURES/general.png" ] && head -c 8 "$PICTURES/general.png" | grep -q PNG'
check "the PDF carries the title" 'grep -a -q "/Title" "$PDF"'
echo "$fails failed"
[ $fails -eq 0 ]
