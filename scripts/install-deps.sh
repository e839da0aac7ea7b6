#!/bin/sh
# Installs the Debian packages the build needs. With no argument (or "all"): everything for the
# build, the tests and the Windows cross-build. With "library": only what the Linux library and
# the render tool need (the demo), no test frameworks, no mingw-w64, no wine.
set -e
LIBRARY_PACKAGES="cmake make g++ libpng-dev zlib1g-dev libfreetype-dev fonts-liberation2 libx11-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb g++-mingw-w64-x86-64-posix dpkg-dev \
valgrind"
# wine runs the Windows build's tests; the extras it recommends (fonts, media, 32-bit) are not needed.
WINE_PACKAGES="wine wine64"
case "${1:-all}" in
  all) PACKAGES="$LIBRARY_PACKAGES $TEST_PACKAGES" ;;
  library)
    PACKAGES="$LIBRARY_PACKAGES"
    WINE_PACKAGES=""
    ;;
  *)
    echo "usage: $0 [all|library]" >&2
    exit 2
    ;;
esac
missing_in() {
  for p in "$@"; do
    dpkg -s "$p" >/dev/null 2>&1 || printf ' %s' "$p"
  done
}
missing=$(missing_in $PACKAGES)
missing_wine=$(missing_in $WINE_PACKAGES)
[ -z "$missing$missing_wine" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
[ -z "$missing" ] || $SUDO apt-get install -y -q $missing
[ -z "$missing_wine" ] || $SUDO apt-get install -y -q --no-install-recommends $missing_wine
