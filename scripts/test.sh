#!/bin/sh
# Installs, builds and runs the whole test suite, runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then cross-builds the Windows DLL and runs the suite under wine.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)"
scripts/sanitize.sh
scripts/tsan.sh

# ---- Windows: the DLL, the harness and the tests cross-built with mingw-w64, then run under
# wine in a private prefix (tests/with-wine.sh); the DLL's imports are checked there too.
scripts/build-mingw-deps.sh
cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=ON -DKV_BUILD_TOOLS=ON \
  -DKV_LINUX_BUILD_DIR="$(pwd)/build" >/dev/null
cmake --build build-mingw -j"$(nproc)"
wine_status=0
# Under a heavily loaded machine wine has now and then left a test process waiting after its
# work was done; such a test is stopped after 15 minutes and run once more.
ctest --test-dir build-mingw --no-tests=error --output-on-failure -j"$(nproc)" \
  --timeout 900 --repeat until-pass:2 || wine_status=$?
WINEPREFIX="$(pwd)/build-mingw/wine-prefix" wineserver -k 2>/dev/null || true
[ "$wine_status" -eq 0 ] || exit "$wine_status"
echo "Windows library: build-mingw/KromVelto.dll"
# ---- end of the Windows block
