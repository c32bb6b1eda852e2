#!/usr/bin/env bash
# get site: the tree the object reads, from the host's own pages and from a --site file.
set -u
HOST=$1
. "$(dirname "$0")/checks.sh"
# same GOT WANT: two JSON files hold the same value (object keys in any order).
same() {
  node -e '
    const fs = require("fs");
    const norm = (v) => Array.isArray(v) ? v.map(norm)
      : v && typeof v === "object" ? Object.fromEntries(Object.keys(v).sort().map((k) => [k, norm(v[k])])) : v;
    const read = (f) => JSON.stringify(norm(JSON.parse(fs.readFileSync(f, "utf8"))));
    const got = read(process.argv[1]), want = read(process.argv[2]);
    if (got !== want) { console.error("got  " + got + "\nwant " + want); process.exit(1); }' "$1" "$2"
}

"$HOST" new "$T/p.tdp" --pages "index,about,Caf$(printf '\xc3\xa9')" >/dev/null

"$HOST" get "$T/p.tdp" site --page about > "$T/pages.json"
cat > "$T/pages.want" <<'EOF'
{"name": "site", "attributes": {}, "content": "", "children": [
  {"name": "page", "attributes": {"name": "index", "url": "./index.html"}, "content": "", "children": []},
  {"name": "page", "attributes": {"name": "about", "url": "./about.html", "current_page": "true"}, "content": "", "children": []},
  {"name": "page", "attributes": {"name": "Caf\u00e9", "url": "./Caf\u00e9.html"}, "content": "", "children": []}]}
EOF
check "without --site the tree holds the host's pages, the chosen one current" 'same "$T/pages.json" "$T/pages.want"'
check "the JSON is one line" '[ "$(wc -l < "$T/pages.json")" -eq 1 ]'

# A byte-order mark, a declaration, a folder, a page with a bookmark and a text that needs
# escaping, entities left as written, a second page with a non-ASCII name.
printf '\xef\xbb\xbf<?xml version="1.0"?>\r\n<site v="1">\r\n<folder name="F">\r\n<page name="A &amp; B" url="./a.html" current_page="TRUE">\r\n<bookmark name="top"/>\r\nsay "hi" \\ \t\x01 tab</page>\r\n</folder>\r\n<page name="\xc3\x9cber"/>\r\n</site>\r\n' > "$T/site.xml"
"$HOST" get "$T/p.tdp" site --site "$T/site.xml" > "$T/site.json"
cat > "$T/site.want" <<'EOF'
{"name": "site", "attributes": {"v": "1"}, "content": "", "children": [
  {"name": "folder", "attributes": {"name": "F"}, "content": "", "children": [
    {"name": "page", "attributes": {"name": "A &amp; B", "url": "./a.html", "current_page": "TRUE"},
     "content": "say \"hi\" \\ \t\u0001 tab", "children": [
      {"name": "bookmark", "attributes": {"name": "top"}, "content": "", "children": []}]}]},
  {"name": "page", "attributes": {"name": "\u00dcber"}, "content": "", "children": []}]}
EOF
check "a --site file gives its own tree, nothing decoded" 'same "$T/site.json" "$T/site.want"'

: > "$T/empty.xml"
"$HOST" get "$T/p.tdp" site --site "$T/empty.xml" > "$T/empty.json"
echo '{"name": "", "attributes": {}, "content": "", "children": []}' > "$T/empty.want"
check "an empty file gives a nameless document element" 'same "$T/empty.json" "$T/empty.want"'

out=$("$HOST" get "$T/p.tdp" site --site "$T/none.xml" 2>&1 >/dev/null); rc=$?
check "a missing --site file is refused with its name" '[ $rc -ne 0 ] && echo "$out" | grep -q none.xml'

node -e 'require("fs").writeFileSync(process.argv[1], "<site>" + "<folder name=\"f\">".repeat(300000))' "$T/deep.xml"
"$HOST" get "$T/p.tdp" site --site "$T/deep.xml" > "$T/deep.json"; rc=$?
check "a site 300000 folders deep is written whole" '[ $rc -eq 0 ] && [ "$(grep -o "\"name\": \"folder\"" "$T/deep.json" | wc -l)" -eq 300000 ] && [ "$(tail -c 301 "$T/deep.json" | tr -d "\n")" = "$(printf "]}%.0s" $(seq 150))" ]'

finish
