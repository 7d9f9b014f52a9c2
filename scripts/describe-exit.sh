#!/usr/bin/env bash
# describe-exit.sh STATUS: says what velmora's exit status means. Its normal quits end with
# 1 or 18, so `make run` reports the status instead of failing on it; a crash still fails.
status=${1:?usage: describe-exit.sh STATUS}
case $status in
  0) echo "velmora exited with 0" ;;
  1) echo "velmora exited with 1 (close box)" ;;
  18) echo "velmora exited with 18 (closed through the window manager)" ;;
  2) echo "velmora exited with 2 (no display to open a window on)" ;;
  *)
    if [ "$status" -gt 128 ]; then
      echo "velmora was ended by signal $((status - 128))" >&2
    else
      echo "velmora exited with $status" >&2
    fi
    exit "$status"
    ;;
esac
