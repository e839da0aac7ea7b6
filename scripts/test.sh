#!/bin/sh
# Installs, builds and runs the whole test suite, runs it again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then cross-builds the Windows DLL.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
scripts/sanitize.sh
scripts/build-mingw-deps.sh
cmake -S . -B build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DKV_BUILD_TESTS=OFF -DKV_BUILD_TOOLS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-mingw -j"$(nproc)"
echo "Windows library: build-mingw/KromVelto.dll"
