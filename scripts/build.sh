#!/bin/sh
# Builds into build/. With no argument (or "all"): the Linux library, the harness, the tools and
# the tests. With "library": only the library and the render tool (the demo); a fresh build tree
# then leaves the tests out, since their packages may be missing, while a tree that has them
# keeps them.
set -e
cd "$(dirname "$0")/.."
case "${1:-all}" in
  all)
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TESTS=ON -DKV_BUILD_TOOLS=ON >/dev/null
    cmake --build build -j"$(nproc)"
    ;;
  library)
    tests=""
    [ -f build/CMakeCache.txt ] || tests="-DKV_BUILD_TESTS=OFF"
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_BUILD_TOOLS=ON $tests >/dev/null
    cmake --build build -j"$(nproc)" --target KromVelto kv_render
    ;;
  *)
    echo "usage: $0 [all|library]" >&2
    exit 2
    ;;
esac
