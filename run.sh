#!/usr/bin/env bash
# Tierdrop: set up, build and run.  ./run.sh build | demo | test | package
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
# TD_JOBS caps the parallel build and test jobs on a shared machine.
JOBS=${TD_JOBS:-$(nproc 2>/dev/null || echo 2)}

DEB_PACKAGES=(
  cmake g++ make pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-liberation xvfb xauth xdotool x11-apps openbox libxcb1-dev
  chromium
  libpugixml-dev
  dpkg-dev file lintian desktop-file-utils bash-completion man-db groff-base libglib2.0-bin
)
# Node.js may come from elsewhere than Debian (it often brings its own npm).
command -v npm >/dev/null 2>&1 || DEB_PACKAGES+=(nodejs npm)

log() { printf '==> %s\n' "$*"; }

install_debian_packages() {
  local missing=()
  for p in "${DEB_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing Debian packages: ${missing[*]}"
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "run.sh: these packages are missing and sudo is not available: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_npm_packages() {
  # Installed again only when the lock file changed since the last install.
  local stamp=node_modules/.package-lock.json
  if [ ! -f "$stamp" ] || [ package-lock.json -nt "$stamp" ]; then
    log "installing npm packages from package-lock.json"
    npm ci --no-audit --no-fund --loglevel=error
  fi
}

build_release() {
  log "building build/ (Release)"
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build -j "$JOBS"
}

build_sanitized() {
  log "building build-san/ (clang, address and undefined-behaviour sanitizers, fuzz targets)"
  CC=clang CXX=clang++ cmake -S . -B build-san -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTD_SANITIZE=ON -DTD_FUZZ=ON \
    -DTD_BENCH=OFF -DTD_E2E=OFF >/dev/null
  cmake --build build-san -j "$JOBS"
}

setup() {
  install_debian_packages
  install_npm_packages
}

cmd=${1:-}
case "$cmd" in
  build)
    setup
    build_release
    log "built build/bin/tierdrop-host and build/bin/Tierdrop.uswx"
    ;;
  demo)
    setup
    build_release
    rm -rf demo-site
    ./build/bin/tierdrop-host demo demo-site
    ;;
  test)
    setup
    build_release
    log "running the tests (build/)"
    (cd build && ctest --output-on-failure -j "$JOBS" --timeout 600)
    build_sanitized
    log "running the tests under the sanitizers (build-san/)"
    (cd build-san && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 LSAN_OPTIONS=suppressions="$ROOT/tests/lsan.supp" \
      UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --output-on-failure -j "$JOBS" --timeout 900)
    ;;
  package)
    setup
    build_release
    log "making the Debian package (build/)"
    (cd build && cpack -G DEB)
    log "built build/tierdrop_$(./build/bin/tierdrop-host --version | cut -d' ' -f2)_amd64.deb"
    ;;
  *)
    echo "usage: ./run.sh build | demo | test | package" >&2
    exit 2
    ;;
esac
