#!/usr/bin/env bash
# The tests that start threads (drawing, its shares and decoder thread, the row pipe, the PNG
# writer, the caller's wait, the keep-alive wait), built with ThreadSanitizer in a build folder
# of its own: any data race or lock-order inversion fails the run. Only the two test programs
# that hold them are built, and only those tests run.
#
#   scripts/test-tsan.sh [BUILD_DIR]      (default build-tsan; `make test-tsan`)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}
jobs=${JOBS:-$(nproc)}

scripts/configure-sanitized.sh "$build" "-fsanitize=thread -fno-omit-frame-pointer"
cmake --build "$build" -j"$jobs" --target velmora_imaging_tests velmora_window_tests

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/scripts/tsan-suppressions.txt
export QT_QPA_PLATFORM=offscreen
"$build"/tests/velmora_imaging_tests --gtest_brief=1 --gtest_filter="$(tr -d ' \n' <<'TESTS'
EveryLayout/StreamingDraw.*:Drawing.*:ThreadFailure.*:CallerWait.*:Saving.*:
StartedLibrary.TheKeepAliveWait*:StartedLibrary.PngKeeps*:AllFormats/EncoderOutput.*:
JxlDecodeTest.RowsOfManyGroups*:JxlDecodeTest.WithoutThreads*:JxlRowsTest.*
TESTS
)"
"$build"/tests/velmora_window_tests --gtest_brief=1 \
  --gtest_filter='KeepAliveWaitTest.*:BatchKeepAliveTest.*'
