#!/bin/sh
# Builds zlib, libpng and FreeType as static Windows libraries for the mingw-w64 cross-build,
# from Debian's source packages, into build-mingw-deps/prefix (found by
# cmake/mingw-w64-x86_64.cmake). Does nothing when the prefix is already complete.
set -e
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
CACHE="$ROOT/build-mingw-deps"
PREFIX="$CACHE/prefix"
SRC="$CACHE/src"
WORK="$CACHE/work"
# Raise when the way the libraries are built changes, so an old prefix is rebuilt.
RECIPE=2
STAMP="$PREFIX/kromvelto-deps-recipe"

if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$RECIPE" ] && [ -f "$PREFIX/lib/libz.a" ] &&
   [ -f "$PREFIX/lib/libpng16.a" ] && [ -f "$PREFIX/lib/libfreetype.a" ]; then
  exit 0
fi

CC=x86_64-w64-mingw32-gcc-posix
AR=x86_64-w64-mingw32-ar
RANLIB=x86_64-w64-mingw32-ranlib
JOBS="$(nproc 2>/dev/null || echo 2)"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

source_dir() {  # the unpacked source tree of a package: source_dir <tree name prefix>
  find "$SRC" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1
}

# Debian's source packages, fetched once into the cache.
mkdir -p "$SRC"
if [ -z "$(source_dir zlib)" ] || [ -z "$(source_dir libpng1.6)" ] || [ -z "$(source_dir freetype)" ]; then
  command -v dpkg-source >/dev/null 2>&1 || { $SUDO apt-get update -q; $SUDO apt-get install -y -q dpkg-dev; }
  LISTED=0
  if ! grep -qs '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/*.list &&
     ! grep -qs '^Types:.*deb-src' /etc/apt/sources.list.d/*.sources; then
    . /etc/os-release
    SUITE="${VERSION_CODENAME:-bookworm}"
    KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
    OPTIONS=""
    [ -f "$KEYRING" ] && OPTIONS="[signed-by=$KEYRING] "
    printf 'deb-src %shttp://deb.debian.org/debian %s main\ndeb-src %shttp://deb.debian.org/debian %s-updates main\n' \
      "$OPTIONS" "$SUITE" "$OPTIONS" "$SUITE" | $SUDO tee /etc/apt/sources.list.d/kromvelto-src.list >/dev/null
    LISTED=1
  fi
  if [ "$LISTED" = 1 ] || ! apt-cache showsrc zlib 2>/dev/null | grep -q '^Package:'; then
    $SUDO apt-get update -q
  fi
  (cd "$SRC" && rm -rf ./* && apt-get source -q -o APT::Sandbox::User=root zlib libpng1.6 freetype)
fi
ZLIB_SRC="$(source_dir zlib)"
PNG_SRC="$(source_dir libpng1.6)"
FT_SRC="$(source_dir freetype)"

rm -rf "$PREFIX" "$WORK"
mkdir -p "$PREFIX/include" "$PREFIX/lib" "$WORK/zlib" "$WORK/png"

# zlib and libpng are a handful of C files each: compiled straight, out of their source trees.
compile_library() {  # compile_library <output.a> <object dir> <include dir or ""> <sources...>
  out="$1"; objdir="$2"; include="$3"; shift 3
  printf '%s\0' "$@" |
    (cd "$objdir" && xargs -0 -P "$JOBS" -n 2 "$CC" -O2 -DNDEBUG ${include:+"-I$include"} -c)
  $AR rcs "$out" "$objdir"/*.o
  $RANLIB "$out"
}

echo "mingw deps: zlib from $(basename "$ZLIB_SRC")"
compile_library "$PREFIX/lib/libz.a" "$WORK/zlib" "" \
  $(for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
             inftrees trees uncompr zutil; do echo "$ZLIB_SRC/$f.c"; done)
cp "$ZLIB_SRC/zlib.h" "$ZLIB_SRC/zconf.h" "$PREFIX/include/"

echo "mingw deps: libpng from $(basename "$PNG_SRC")"
cp "$PNG_SRC/scripts/pnglibconf.h.prebuilt" "$PREFIX/include/pnglibconf.h"
cp "$PNG_SRC/png.h" "$PNG_SRC/pngconf.h" "$PREFIX/include/"
compile_library "$PREFIX/lib/libpng16.a" "$WORK/png" "$PREFIX/include" \
  $(for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
             pngwio pngwrite pngwtran pngwutil; do echo "$PNG_SRC/$f.c"; done)

# FreeType uses the zlib above (its own copy would clash with it in one DLL) and nothing else.
echo "mingw deps: FreeType from $(basename "$FT_SRC")"
run_logged() {  # run_logged <log> <command...>: quiet unless it fails
  log="$1"; shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log"; echo "mingw deps: failed, see $log" >&2; exit 1; }
}
run_logged "$WORK/freetype-configure.log" cmake -S "$FT_SRC" -B "$WORK/freetype" \
  -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$PREFIX" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
run_logged "$WORK/freetype-build.log" cmake --build "$WORK/freetype" -j"$JOBS"
run_logged "$WORK/freetype-install.log" cmake --install "$WORK/freetype"

echo "$RECIPE" >"$STAMP"
echo "mingw deps: ready in $PREFIX"
