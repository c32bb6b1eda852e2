#!/usr/bin/env bash
# menu --export and --import: the outline round trip, a page's menu read in, faults refused with
# nothing written.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"

"$HOST" new "$T/p.tdp" --pages index,about >/dev/null
"$HOST" menu "$T/p.tdp" --export > "$T/default.txt"
check "the default menu exports its 32 entries at 3 levels" \
  '[ "$(wc -l < "$T/default.txt")" -eq 32 ] && [ "$(head -3 "$T/default.txt" | od -An -c | tr -s " " | tr -d "\n")" = " H o m e \n B l o g \n \t D e s i g n \n" ]'

printf 'Home\t./index.html\nShop\thttps://example.com/\t_blank\n\tShoes\n\t\tRed\t\t_self\nCaf\xc3\xa9 & <more>\n' > "$T/menu.txt"
out=$("$HOST" menu "$T/p.tdp" --import "$T/menu.txt" --page about)
check "import says what it read" '[ "$out" = "read 5 entries at 3 levels from $T/menu.txt; saved $T/p.tdp" ]'
check "the imported menu is published" '"$HOST" get "$T/p.tdp" html --page about | grep -qF "<a href=\"https://example.com/\" target=\"_blank\">Shop</a>"'
check "the other page keeps its menu" '"$HOST" menu "$T/p.tdp" --export --page index | cmp -s - "$T/default.txt"'
check "export gives the outline back" '"$HOST" menu "$T/p.tdp" --export --page about | cmp -s - "$T/menu.txt"'
cp "$T/p.tdp" "$T/before.tdp"
"$HOST" menu "$T/p.tdp" --export --page about > "$T/again.txt"
"$HOST" menu "$T/p.tdp" --import "$T/again.txt" --page about >/dev/null
check "export then import stores the same bytes" 'cmp -s "$T/p.tdp" "$T/before.tdp"'

cat > "$T/page.html" <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Shop</title></head><body>
<header><nav class="navbar" aria-label="Main">
  <ul class="nav">
    <li class="active"><a href="/">Home</a></li>
    <li class="dropdown"><a href="/products" class="dropdown-toggle">Products <span class="caret"></span></a>
      <ul class="dropdown-menu">
        <li><a href="/products/tea"><i class="icon-leaf"></i> Tea</a></li>
        <li><a href="/products/coffee" target="_blank">Coffee</a></li>
      </ul>
    </li>
    <li><a href="/contact">Contact</a></li>
  </ul>
</nav></header>
<footer><ul><li><a href="/a">a</a></li><li><a href="/b">b</a></li><li><a href="/c">c</a></li>
<li><a href="/d">d</a></li><li><a href="/e">e</a></li></ul></footer>
</body></html>
HTML
out=$("$HOST" menu "$T/p.tdp" --import "$T/page.html")
check "a page's nav is read" '[ "$out" = "read 5 entries at 2 levels from $T/page.html; saved $T/p.tdp" ] &&
  [ "$("$HOST" menu "$T/p.tdp" --export)" = "$(printf "Home\t/\nProducts\t/products\n\tTea\t/products/tea\n\tCoffee\t/products/coffee\t_blank\nContact\t/contact")" ]'

cp "$T/p.tdp" "$T/keep.tdp"
printf 'A\n\t\tB\n' > "$T/bad.txt"
out=$("$HOST" menu "$T/p.tdp" --import "$T/bad.txt" 2>&1); rc=$?
check "a line two levels down is refused by its number, nothing written" \
  '[ $rc -ne 0 ] && echo "$out" | grep -qF "bad.txt: line 2:" && cmp -s "$T/p.tdp" "$T/keep.tdp"'
printf '<p>nothing here</p>' > "$T/none.html"
check "a page without a list is refused" '! "$HOST" menu "$T/p.tdp" --import "$T/none.html" 2>/dev/null && cmp -s "$T/p.tdp" "$T/keep.tdp"'
printf 'A\xff\n' > "$T/latin.txt"
check "a file that is not UTF-8 is refused" '! "$HOST" menu "$T/p.tdp" --import "$T/latin.txt" 2>/dev/null && cmp -s "$T/p.tdp" "$T/keep.tdp"'
check "menu wants one way" '! "$HOST" menu "$T/p.tdp" 2>/dev/null && ! "$HOST" menu "$T/p.tdp" --export --import "$T/menu.txt" 2>/dev/null'
"$HOST" relink "$T/p.tdp" 0 "$(printf 'a\tb')" >/dev/null
check "an address an outline cannot carry is refused on export" \
  '"$HOST" menu "$T/p.tdp" --export 2>&1 >/dev/null | grep -qF "item 0: its address holds a tab"'

finish
