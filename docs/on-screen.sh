#!/bin/sh
# Runs the picture tool (with its arguments) where a user looks, on a private Xvfb display of its
# own; offscreen when Xvfb is not installed.
sh "$(dirname "$0")/../tests/clipboard/run-cross-process.sh" "$@"
rc=$?
[ $rc -eq 77 ] || exit $rc
echo "the manual's pictures are taken offscreen"
QT_QPA_PLATFORM=offscreen exec "$@"
