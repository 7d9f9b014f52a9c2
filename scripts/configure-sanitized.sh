#!/usr/bin/env bash
# Configures BUILD_DIR with the sanitizer FLAGS on every compile and link: what test-sanitize.sh
# and test-tsan.sh share.
#   scripts/configure-sanitized.sh BUILD_DIR FLAGS
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
flags=$2
cmake -S . -B "$build" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
