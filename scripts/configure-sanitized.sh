#!/usr/bin/env bash
# Configures BUILD_DIR with the sanitizer FLAGS on every compile and link: what test-sanitize.sh
# and test-tsan.sh share. -O1 and line tables only (-g1): reports still name every line, and an
# instrumented file compiles in half the time of -O2 -g, which is most of these suites' cost on a
# small machine. Compiles go through ccache, as make's own do. CMAKE_OPTIONS are passed on.
#   scripts/configure-sanitized.sh BUILD_DIR FLAGS [CMAKE_OPTIONS...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
flags=$2
shift 2
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_CCACHE=ON "$@" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
