#!/bin/sh
# Installs what the build, the tests and the Windows cross-build need (Debian packages).
set -e
PACKAGES="cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev libpng-dev zlib1g-dev \
libfreetype-dev fonts-liberation2 libx11-dev xvfb g++-mingw-w64-x86-64-posix dpkg-dev valgrind"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q $missing
