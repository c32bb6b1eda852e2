#!/usr/bin/env bash
# cmake --install into a temporary prefix, the tree moved elsewhere, and then from that tree
# alone: the commands, the manual page, the desktop entry, the MIME type and the completion.
#   tree.sh BUILD
set -u
BUILD=$1
. "$(dirname "$0")/common.sh"
P=$T/moved
install_tree "$BUILD" "$P"
check "the tree holds what is installed, and nothing else" '[ "$(files_of "$P")" = "$(expected_layout)" ]'
check "the host finds its library and module in the tree" \
  '[ "$(readlink -f "$(ldd "$P/bin/tierdrop-host" | awk "/libtdplatform.so/ {print \$3}")")" = "$P/lib/tierdrop/libtdplatform.so" ] &&
   works_from "$P"'
check "Help's manual lies beside the module, and the documents' copy leads to it" \
  '[ "$(head -c 5 "$P/lib/tierdrop/Tierdrop.pdf")" = "%PDF-" ] && [ "$P/share/doc/tierdrop/Tierdrop.pdf" -ef "$P/lib/tierdrop/Tierdrop.pdf" ]'

# The manual page renders without a warning and says what every command's --help says.
MAN=$P/share/man/man1/tierdrop-host.1
warnings=$(groff -man -Tutf8 -ww -z "$MAN" 2>&1)
check "the manual page renders without warnings" '[ -z "$warnings" ]'
page=$(MANWIDTH=2000 man -l "$MAN" 2>/dev/null | tr -s ' ')
missing=""
for c in $(isolated "$P/bin/tierdrop-host" --help | awk '/^commands:/{on=1; next} on && /^  [a-z]/{print $1}'); do
  help=$(isolated "$P/bin/tierdrop-host" "$c" --help | tail -n +3 | tr '\n' ' ' | tr -s ' ' | sed 's/ *$//')
  grep -qF -- "${help:0:200}" <<<"$page" || missing="$missing $c"
done
check "the manual page holds every command's help${missing:+ (not:$missing)}" '[ -z "$missing" ] && grep -q "^ *edit PROJECT" <<<"$page"'

check "the desktop entry is valid and opens a project with edit" \
  'desktop-file-validate "$P/share/applications/tierdrop.desktop" && grep -qx "Exec=tierdrop-host edit %f" "$P/share/applications/tierdrop.desktop"'

# The MIME type by name and by content, as the desktop's database says once built from the XML.
mkdir -p "$T/xdg"
cp -r "$P/share/mime" "$T/xdg/"
update-mime-database "$T/xdg/mime" 2>/dev/null # it notes that the folder is not a system one
(cd "$T" && isolated "$P/bin/tierdrop-host" new "$T/a.tdp" >/dev/null && cp "$T/a.tdp" "$T/no-extension")
types=$(XDG_DATA_DIRS=$T/xdg XDG_DATA_HOME=$T/xdg gio info -a standard::content-type "$T/a.tdp" "$T/no-extension" |
  sed -n 's/^ *standard::content-type: //p')
check "a project is application/x-tierdrop-project by its name and by its first bytes" \
  '[ "$(echo $types)" = "application/x-tierdrop-project application/x-tierdrop-project" ]'

# Completion in a bash with the completion file sourced: the words offered at the end of a line.
isolated "$P/bin/tierdrop-host" new "$T/my site.tdp" --pages "index,about,two words" >/dev/null
complete_line() { # complete_line WORD... : what TAB offers for the last word
  PATH=$P/bin:/usr/bin:/bin bash -c '
    . /usr/share/bash-completion/bash_completion
    . "$0"
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    _tierdrop_host
    printf "%s\n" "${COMPREPLY[@]}"' "$P/share/bash-completion/completions/tierdrop-host" "$@" | LC_ALL=C sort | tr '\n' ' '
}
check "completion offers the commands" '[ "$(complete_line tierdrop-host p)" = "preview publish " ]'
check "completion offers a command's options" '[ "$(complete_line tierdrop-host new --)" = "--force --help --objects --pages " ]'
check "completion offers the project's pages after --page, asking the host" \
  '[ "$(complete_line tierdrop-host edit "\"$T/my site.tdp\"" --page "")" = "about index two words " ] &&
   [ "$(complete_line tierdrop-host links --object 0 "$T/my\ site.tdp" --page t)" = "two words " ]'
check "completion offers get's WHATs and a choice's words" \
  '[ "$(complete_line tierdrop-host get x.tdp pa)" = "pages " ] && [ "$(complete_line tierdrop-host publish x.tdp out --dir "")" = "ltr rtl " ]'
finish
