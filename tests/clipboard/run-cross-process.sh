#!/bin/sh
# Runs a test program (with its arguments) on a private Xvfb display that Xvfb picks itself:
# the cross-process clipboard tests and the desktop test. Exit 77 (skipped) when Xvfb is not
# installed.
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb not found (Debian package xvfb): cross-process clipboard test skipped"
    exit 77
fi
dir=$(mktemp -d)
xpid=
cleanup() {
    if [ -n "$xpid" ]; then
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xpid=$!
i=0
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$xpid" 2>/dev/null || [ $i -ge 300 ]; then
        echo "Xvfb did not start:"
        cat "$dir/xvfb.log"
        exit 1
    fi
    i=$((i + 1))
    sleep 0.1
done
# Under the sanitizers: the one libdbus allocation Qt keeps on xcb is not ours.
LSAN_OPTIONS="suppressions=$(dirname "$0")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export LSAN_OPTIONS
DISPLAY=":$(cat "$dir/display")" QT_QPA_PLATFORM=xcb timeout 150 "$@"
