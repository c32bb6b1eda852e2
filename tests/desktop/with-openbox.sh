#!/bin/sh
# Runs a command (with its arguments) on the display DISPLAY managed by openbox, a small window
# manager. Exit 77 (skipped) when openbox is not installed.
if ! command -v openbox >/dev/null 2>&1; then
    echo "openbox not found (Debian package openbox): the run with a window manager is skipped"
    exit 77
fi
dir=$(mktemp -d)
openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 1' INT TERM
# It manages the display once it tells which desktop shows.
i=0
until xdotool get_desktop >/dev/null 2>&1; do
    if ! kill -0 "$wm" 2>/dev/null || [ $i -ge 100 ]; then
        echo "openbox did not start:"
        cat "$dir/openbox.log"
        exit 1
    fi
    i=$((i + 1))
    sleep 0.1
done
"$@"
