#!/usr/bin/env bash
# Runs two builds of the window benchmark side by side, scene by scene and quality by quality
# (before, then after, for each), under one CPU limit, so both figures of a row were taken under
# the same load. Prints each program's table rows tagged "before" / "after".
#
#   bench/window_before_after.sh BEFORE_BENCH AFTER_BENCH CPUS THREADS [--frames N]
#
# SCENES (comma-separated) and QUALITIES (space-separated) pick the rows; all three gameplay scenes and levels 0-5
# by default.
# e.g. bench/window_before_after.sh old/parvolo_window_bench build/release/app/parvolo_window_bench 0-3 4
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "usage: $0 BEFORE_BENCH AFTER_BENCH CPUS THREADS [--frames N]" >&2
  exit 2
fi
before="$1" after="$2" cpus="$3" threads="$4"
shift 4
for bin in "$before" "$after"; do
  [ -x "$bin" ] || { echo "not an executable: $bin" >&2; exit 2; }
done
export LP_NUM_THREADS="$threads"
echo "cpus $cpus, LP_NUM_THREADS=$threads, $(date -u +%FT%TZ), load $(cut -d' ' -f1-3 /proc/loadavg)"
IFS=',' read -r -a scenes <<<"${SCENES:-SampleScene 1,SampleScene 2,SampleScene 3}"
for scene in "${scenes[@]}"; do
  for quality in ${QUALITIES:-0 1 2 3 4 5}; do
    for side in before after; do
      bin="$before"
      [ "$side" = after ] && bin="$after"
      taskset -c "$cpus" "$bin" --scene "$scene" --quality "$quality" "$@" | tail -n 1 | sed "s/^/$side  /"
    done
  done
done
