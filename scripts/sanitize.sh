#!/bin/sh
# Builds the library, the tests, the fuzz targets and the soak tool with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs the unit and host tests, the editor tests
# under Xvfb, the fuzz targets and the soak there. Any report fails the run.
set -e
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" -DKV_OPTIMISE_AUDIO_PATH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DCMAKE_MODULE_LINKER_FLAGS="$flags" >/dev/null
cmake --build build-asan -j"$(nproc)" --target KromVelto kv_fake_synth kv_dsp_tests kv_unit_tests kv_host_tests \
  kv_fuzz_chunk kv_fuzz_midi kv_soak
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# use_tls=0: this toolchain's LeakSanitizer faults while it walks the thread storage of libraries
# loaded with dlopen (what every host test does); nothing of ours keeps heap memory only there.
export LSAN_OPTIONS="use_tls=0:suppressions=$(pwd)/tests/sanitizers/lsan.supp:print_suppressions=0"
# valgrind cannot run sanitized code, and the render tool is not built here.
ctest --test-dir build-asan --no-tests=error --output-on-failure -j"$(nproc)" -E "valgrind|render_tool"
