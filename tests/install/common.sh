# Sourced by the install tests: the scratch folder and checks of the host tests, and helpers
# that run an installed tree with nothing of the build or the checkout in reach.
. "$(dirname "${BASH_SOURCE[0]}")/../host/checks.sh"
LAYOUT=$(dirname "${BASH_SOURCE[0]}")/layout.txt

# install_tree BUILD PREFIX: cmake --install through DESTDIR, then the tree moved to PREFIX, so
# that nothing can rely on the path it was installed for.
install_tree() {
  DESTDIR="$T/stage" cmake --install "$1" --prefix /usr >"$T/install.log" 2>&1 || { cat "$T/install.log"; return 1; }
  mv "$T/stage/usr" "$2"
}

# The files of a tree (links too), relative to it, sorted.
files_of() { (cd "$1" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort); }
expected_layout() { LC_ALL=C sort "$LAYOUT"; }

# isolated COMMAND...: a clean environment, a home of its own, the current folder kept.
isolated() {
  mkdir -p "$T/home"
  env -i HOME="$T/home" PATH=/usr/bin:/bin XDG_CONFIG_HOME="$T/home/.config" QT_QPA_PLATFORM=offscreen \
    ${DISPLAY:+DISPLAY=$DISPLAY} "$@"
}

# works_from PREFIX: the host of that tree makes, publishes and draws a project on its own.
works_from() {
  local host=$1/bin/tierdrop-host w=$T/work.$RANDOM
  mkdir "$w" && cd "$w" || return 1
  isolated "$host" --version | grep -q '^tierdrop-host [0-9]' &&
    isolated "$host" new site.tdp --pages index,about >/dev/null &&
    isolated "$host" publish site.tdp out >/dev/null &&
    [ -f out/index.html ] && [ -f out/about.html ] && cmp -s out/jquery-1.11.1.min.js "$1/share/tierdrop/jquery-1.11.1.min.js" &&
    isolated "$host" preview site.tdp p.png >/dev/null && [ "$(head -c 4 p.png | tail -c 3)" = PNG ] &&
    isolated "$host" info | grep -qx "module: $1/lib/tierdrop/Tierdrop.uswx"
  local rc=$?
  cd - >/dev/null
  return $rc
}
