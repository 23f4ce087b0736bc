#!/usr/bin/env bash
# Builds the unit and app tests and the fuzz targets with clang (through
# ccache where it is installed) under AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan, then runs them: any
# sanitizer report (a leak included) fails the run. Each fuzz test runs for
# FUZZ_SECONDS (default 20) from its committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/ccache-env.sh
ccache_setup .

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$ccache_launcher" \
  -DCMAKE_CXX_FLAGS="$sanitize -O1" -DCMAKE_C_FLAGS="$sanitize -O1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DPINDOBLE_BUILD_BENCHMARKS=OFF -DPINDOBLE_BUILD_FUZZERS=ON \
  -DPINDOBLE_FUZZ_SECONDS="${FUZZ_SECONDS:-20}" >/dev/null
# Only what the runs below need: no program, package or e2e. One compile
# per processor: run beside the main suite, more would only crowd it.
cmake --build build-asan -j "$(nproc)" --target files_tests sheets_tests settings_tests gui_unit_tests app_tests \
  platform_unit_tests platform_tests fuzz_profile fuzz_text_format fuzz_setting_values fuzz_memo_codec

suppressions="$PWD/scripts/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd build-asan
ctest --output-on-failure -j2 --timeout 600 -L 'unit|app|fuzz'
