#!/bin/sh
# Builds the library and the host tests with ThreadSanitizer (build-tsan) and runs the tests of
# host calls from several threads there: the host's session thread against the audio thread, and
# the editor painting on its own thread while a host thread and the audio thread change what it
# shows, with more rounds than the plain run gives it. Any report fails the run.
set -e
cd "$(dirname "$0")/.."
flags="-fsanitize=thread -g"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_OPTIMISE_AUDIO_PATH=OFF -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread \
  -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target kv_host_tests
KV_THREAD_ROUNDS=12 TSAN_OPTIONS="halt_on_error=1" \
  build-tsan/tests/kv_host_tests --gtest_filter='ThreadedHostCallsTest.*:ThreadedEditorTest.*'
