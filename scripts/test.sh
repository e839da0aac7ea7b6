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
# Each prefix's wine session is started by the first test that uses it (tests/with-wine.sh) and
# stays until it is ended here: none may be left from an earlier run.
end_wine_sessions() {
  for prefix in build-mingw/wine-prefix build-mingw/wine-prefix-display; do
    WINEPREFIX="$(pwd)/$prefix" wineserver -k 2>/dev/null || true
  done
}
end_wine_sessions
wine_status=0
ctest --test-dir build-mingw --no-tests=error --output-on-failure -j"$(nproc)" --timeout 900 || wine_status=$?
end_wine_sessions
[ "$wine_status" -eq 0 ] || exit "$wine_status"
echo "Windows library: build-mingw/KromVelto.dll"
# ---- end of the Windows block
