#!/usr/bin/env bash
# The drop pipeline on a slow medium: `velmora_bench 800 800 1` on the 20 largest photographs of
# plasma-workspace-wallpapers on an emulated USB card reader, cold (the card just put in)
# against cached, beside what the kernel's own read-ahead hints give, through the project's
# slow-medium tool: on its default card (200 read requests/s, 30 MB/s) and on a faster one
# (1000 requests/s). Each line: median seconds over paired rounds, cold / cached, and the read
# requests the medium saw.
#
# Needs root: the tool puts an ext4 image in RAM on a loop device and throttles its reads
# through a block-IO cgroup. It sets nothing on any other device and removes all it made.
#   sudo bench/slow_medium.sh [BUILD_DIR]
# SLOW_BATCH: the tool (default ../shared/tools/slow_medium/slow_batch.sh beside the main
# repository); ROUNDS (default 5) and the tool's other settings pass through.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build}
if [ "$(id -u)" != 0 ]; then
  echo "slow_medium.sh needs root (a loop device, a mount and a block-IO cgroup): run it with sudo" >&2
  exit 2
fi
# From a worktree, the main repository is where the shared folder sits beside.
common=$(cd "$top" && git rev-parse --path-format=absolute --git-common-dir 2>/dev/null || echo "$top/.git")
tool=${SLOW_BATCH:-$(dirname "$common")/../shared/tools/slow_medium/slow_batch.sh}
[ -x "$tool" ] || { echo "slow_medium.sh: no slow-medium tool at $tool (set SLOW_BATCH)" >&2; exit 2; }
"$top/scripts/install-deps.sh" "$here/packages.txt"
cmake --build "$build" --target velmora_bench -j"$(nproc)" >/dev/null
export ROUNDS=${ROUNDS:-5}
for iops in 200 1000; do
  echo "== $iops read requests/s, 30 MB/s, read_ahead_kb 128, max_sectors_kb 120"
  IOPS=$iops "$tool" "$build/bench/velmora_bench" 800 800 1 2> >(grep -v '^# round' >&2)
done
