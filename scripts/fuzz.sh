#!/usr/bin/env bash
# Builds the whole tree with clang, libFuzzer's instrumentation and the sanitizers (build-fuzz),
# then runs every fuzz target of fuzz/targets.txt for SECONDS with one worker per core and
# merges what it found into fuzz/corpus/<target>/ (only inputs that add coverage, minimised by
# libFuzzer).
#
#   scripts/fuzz.sh [--seed] [SECONDS]         (`make fuzz SECONDS=N`)
#
# --seed first makes seed files of every variant the decoders read (fuzz/make_seeds.py) and
# merges them into the corpora; SECONDS=0 then only merges. Inputs that crash, hang or run out
# of memory land in build-fuzz/findings/<target>/; each belongs in tests/data/crashers/ with a
# note once it is fixed. WORKERS (default: the number of cores) and TARGETS override the
# defaults.
set -euo pipefail
cd "$(dirname "$0")/.."

seed=0
if [ "${1-}" = "--seed" ]; then
  seed=1
  shift
fi
seconds=${1:-60}
workers=${WORKERS:-$(nproc)}
build=build-fuzz
targets=${TARGETS:-$(grep -E "^[a-z]" fuzz/targets.txt | cut -d" " -f1)}

scripts/install-deps.sh
scripts/install-deps.sh scripts/fuzz-packages.txt

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
flags+=" -fno-omit-frame-pointer -gline-tables-only"
CC=clang CXX=clang++ cmake -S . -B $build -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DVELMORA_FUZZ=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build $build -j"$workers"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $seed -eq 1 ]; then
  python3 fuzz/make_seeds.py "$work/seeds"
fi

found=0
for name in $targets; do
  target=fuzz_$name
  corpus=fuzz/corpus/$target
  findings=$build/findings/$target
  mkdir -p "$corpus" "$findings" "$work/new/$target"
  if [ $seed -eq 1 ]; then
    $build/fuzz/$target -merge=1 "$corpus" "$work/seeds/$target" 2>"$work/$target.merge.log" ||
      { cat "$work/$target.merge.log" >&2; exit 1; }
  fi
  if [ "$seconds" -gt 0 ]; then
    echo "== $target: $seconds s, $workers workers"
    # New inputs go to an empty folder first, so that only they are merged afterwards.
    $build/fuzz/$target -fork="$workers" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2560 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -artifact_prefix="$findings/" "$work/new/$target" "$corpus" \
      2>"$work/$target.log" || true
    grep -E "^#[0-9]+: cov: " "$work/$target.log" | tail -1 || true
    $build/fuzz/$target -merge=1 "$corpus" "$work/new/$target" 2>>"$work/$target.merge.log"
  fi
  echo "   corpus: $(find "$corpus" -type f | wc -l) files, $(du -sk "$corpus" | cut -f1) KB"
  if [ -n "$(ls -A "$findings")" ]; then
    echo "   FINDINGS in $findings:" && ls "$findings"
    found=1
  fi
done
exit $found
