#!/bin/sh
# Builds the library and the host tests with ThreadSanitizer (build-tsan) and runs the tests of
# host calls from several threads there. On demand; not part of the test command.
set -e
cd "$(dirname "$0")/.."
flags="-fsanitize=thread -g"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_OPTIMISE_AUDIO_PATH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kv_host_tests
TSAN_OPTIONS="halt_on_error=1" build-tsan/tests/kv_host_tests --gtest_filter='ThreadedHostCallsTest.*'
