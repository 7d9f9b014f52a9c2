#!/usr/bin/env bash
# The test suite once more, built with AddressSanitizer and UndefinedBehaviorSanitizer in a
# build folder of its own: any memory error, undefined behaviour or leak fails the test that
# caused it (a leak turns the test program's exit status into a failure). What the sanitizers
# look into is our code's handling of memory: the unit, imaging, scaler and window tests and
# the fuzz replays. The desktop sessions are left to the plain build (make test): they drive
# the same code the window tests reach, at many times the cost, and the benchmark programs,
# which no test runs, are not built.
#
#   scripts/test-sanitize.sh [BUILD_DIR]      (default build-sanitize; `make test-sanitize`)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
jobs=${JOBS:-$(nproc)}

flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
scripts/configure-sanitized.sh "$build" "$flags" -DVELMORA_E2E_TESTS=OFF -DVELMORA_BENCHMARKS=OFF \
  -DVELMORA_TEST_CASES=OFF
cmake --build "$build" -j"$jobs"

# The tools the build runs (the resource compiler) are sanitized too; the options below are
# for the tests and what they spawn.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
ctest --test-dir "$build" --output-on-failure -j"$jobs"
