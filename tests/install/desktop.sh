#!/usr/bin/env bash
# edit as the desktop entry starts it, from an installed tree, on the X display in DISPLAY
# (run-cross-process.sh gives a private one): each error is shown in a box with the words it
# prints, a lock held elsewhere is given up after a few seconds, a missing project is offered
# to be made, and Help opens the installed manual. Boxes are found by their titles with xdotool;
# every wait is for a window or an exit, with an upper bound.
#   desktop.sh BUILD
set -u
BUILD=$1
. "$(dirname "$0")/common.sh"
command -v xdotool >/dev/null || { echo "xdotool not found: skipped"; exit 77; }
P=$T/moved
install_tree "$BUILD" "$P"
HOST=$P/bin/tierdrop-host
# The stand-in for the desktop's opener records what Help asks it to open.
mkdir -p "$T/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s/opened"\n' "$T" >"$T/bin/xdg-open"
chmod +x "$T/bin/xdg-open"
desktop() { env -i HOME="$T/home" PATH="$T/bin:/usr/bin:/bin" XDG_CONFIG_HOME="$T/home/.config" DISPLAY="$DISPLAY" "$@"; }
window() { timeout 30 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -1; }
press() { xdotool windowfocus --sync "$1" && xdotool key "$2"; }
# ends PID: its exit status, waiting at most 30 s.
ends() {
  local i
  for ((i = 0; i < 300; i++)); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return; }
    sleep 0.1
  done
  kill "$1"; wait "$1"; return 124
}

mkdir -p "$T/home"
isolated "$HOST" new "$T/site.tdp" >/dev/null
printf 'TDPROJ01\001\000\000\000' >"$T/damaged.tdp"
printf 'plain text\n' >"$T/notes.tdp"

# shows_error NAME PROJECT TITLE-PATTERN: edit shows one box, titled with the line it printed,
# and exits 1 once it is closed.
shows_error() {
  desktop "$HOST" edit "$2" 2>"$T/err" &
  local pid=$! wid name rc
  wid=$(window "$3")
  name=$([ -n "$wid" ] && xdotool getwindowname "$wid")
  [ -n "$wid" ] && press "$wid" Return
  ends $pid; rc=$?
  check "$1: a box says what it prints, and edit exits 1" \
    '[ -n "$wid" ] && [ "$name" = "$(tail -1 "$T/err")" ] && [ $rc -eq 1 ]'
}
shows_error "a damaged project" "$T/damaged.tdp" 'damaged\.tdp'
shows_error "a file that is not a project" "$T/notes.tdp" 'not a Tierdrop project'

# Another process holds the project's lock: edit gives up within seconds and says why.
mkfifo "$T/release"
(flock 9 && : >"$T/locked" && read -r _ <"$T/release") 9<"$T/site.tdp" >/dev/null 2>&1 &
holder=$!
for ((i = 0; i < 300; i++)); do
  [ -e "$T/locked" ] && break
  sleep 0.1
done
shows_error "a project locked elsewhere" "$T/site.tdp" 'open in another window'
echo >"$T/release"
wait $holder

# A project that is not there: No makes nothing; Yes makes it and opens the sheet, whose Help
# opens the installed manual.
desktop "$HOST" edit "$T/new.tdp" >/dev/null 2>&1 &
pid=$!
wid=$(window 'new\.tdp.*does not exist')
[ -n "$wid" ] && press "$wid" Escape
ends $pid; rc=$?
check "a missing project is offered; No makes nothing and edit exits 1" '[ -n "$wid" ] && [ $rc -eq 1 ] && [ ! -e "$T/new.tdp" ]'

desktop "$HOST" edit "$T/new.tdp" >"$T/out" 2>&1 &
pid=$!
wid=$(window 'new\.tdp.*does not exist')
[ -n "$wid" ] && press "$wid" Return
sheet=$(window '^Tierdrop$')
[ -n "$sheet" ] && press "$sheet" F1
for ((i = 0; i < 300; i++)); do
  [ -s "$T/opened" ] && break
  sleep 0.1
done
[ -n "$sheet" ] && press "$sheet" Escape
ends $pid; rc=$?
check "Yes makes the project with the default page and opens its sheet" \
  '[ -n "$sheet" ] && [ $rc -eq 0 ] && [ "$(isolated "$HOST" get "$T/new.tdp" pages)" = index ]'
check "Help in the installed sheet opens the installed manual" \
  '[ "$(cat "$T/opened" 2>/dev/null)" = "file://$P/lib/tierdrop/Tierdrop.pdf" ]'
finish
