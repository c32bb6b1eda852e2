#!/usr/bin/env bash
# Browser tests: publishes the test sites with the given tierdrop-host into a
# temporary folder and runs tests/e2e/*.test.mjs on them in Debian's Chromium,
# served from a loopback server and from file://.
#
#   tests/e2e/run.sh PATH-TO-TIERDROP-HOST
#
# Extra arguments go to node's test runner (for example --test-name-pattern=axe).
# TIERDROP_E2E_ORIGINS=http or =file limits the run to one way of opening pages.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/../.." && pwd)
host=${1:?usage: tests/e2e/run.sh PATH-TO-TIERDROP-HOST [NODE-TEST-ARGS...]}
shift

if ! command -v "${CHROMIUM:-chromium}" >/dev/null 2>&1; then
    echo "run.sh: chromium not found (apt-get install chromium, or set CHROMIUM)" >&2
    exit 1
fi

# The locked packages, installed again only when the lock changed since.
cd "$top"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi

sites=$(mktemp -d "${TMPDIR:-/tmp}/tierdrop-e2e.XXXXXX")
trap 'rm -rf "$sites"' EXIT

node "$here/make-sites.mjs" "$host" "$sites"
TIERDROP_E2E_SITES=$sites node --test "$@" "$here"/*.test.mjs
