#!/usr/bin/env bash
# The Debian package, as `cpack -G DEB` makes it from the build: its name, control fields and
# files, the program run from the package's files alone, and lintian's verdict when it is here.
#   deb.sh BUILD
set -u
BUILD=$1
. "$(dirname "$0")/common.sh"
command -v dpkg-deb >/dev/null || { echo "dpkg-deb not found: skipped"; exit 77; }
version=$("$BUILD/bin/tierdrop-host" --version | cut -d' ' -f2)
cpack -G DEB -B "$T/pkg" --config "$BUILD/CPackConfig.cmake" >"$T/cpack.log" 2>&1 || cat "$T/cpack.log"
DEB=$T/pkg/tierdrop_${version}_amd64.deb
check "cpack makes tierdrop_${version}_amd64.deb" '[ -f "$DEB" ]'
field() { dpkg-deb -f "$DEB" "$1"; }
check "its control fields: dependencies from the binaries, maintainer, section, description" \
  '[ "$(field Package)" = tierdrop ] && [ "$(field Version)" = "$version" ] && [ "$(field Architecture)" = amd64 ] &&
   field Depends | grep -q "libqt6widgets6 (>=" && field Depends | grep -q "libc6 (>=" &&
   field Maintainer | grep -q "<.*@.*>" && [ "$(field Section)" = web ] && [ "$(field Description | wc -l)" -ge 3 ]'
# The layout under /usr, with the manual page and change log compressed as Debian wants.
listed=$(dpkg-deb -c "$DEB" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./usr/||' | LC_ALL=C sort)
wanted=$(expected_layout | sed 's|\.1$|.1.gz|; s|/changelog$|/changelog.gz|' | LC_ALL=C sort)
check "its files are the installed layout under /usr" '[ "$listed" = "$wanted" ]'
dpkg-deb -x "$DEB" "$T/root"
check "the program runs from the package's files alone" 'works_from "$T/root/usr"'
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$DEB" >"$T/lintian.log" 2>&1
  cat "$T/lintian.log"
  check "lintian finds no error" '! grep -q "^E:" "$T/lintian.log"'
else
  echo "lintian not found (Debian package lintian): its check skipped"
fi
finish
