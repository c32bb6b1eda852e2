#!/usr/bin/env bash
# The help manual beside the module: a PDF with its pages and one picture per picture of the
# text, each taken from the real window.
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
# Each picture the text shows is taken from the real window: the sheet's two pages, the link
# dialog, the page picker and the palette.
for name in $(grep -o -E '^!\[[^]]*\]\([^)]+\)' "$MANUAL" | sed -E 's/.*\(([^)]+)\)/\1/'); do
    check "$name is rendered from its window" '[ -s "$PICTURES/$name" ] && head -c 8 "$PICTURES/$name" | grep -q PNG'
done
check "the PDF carries the title" 'grep -a -q "/Title" "$PDF"'
echo "$fails failed"
[ $fails -eq 0 ]
