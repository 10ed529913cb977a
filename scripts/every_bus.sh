#!/usr/bin/env bash
# The autopilot plays every level with every bus: career 1-10, parking 1-40 and free ride, each
# with bus 0, 1 and 2 owned and chosen in the garage, from a fresh saved game that holds only the
# unlock (and 500 cash for a mode to buy). Prints a table of the times (with the countdown left
# on career levels) and exits 1 when a run was not won.
#
#   scripts/every_bus.sh BINARY [JOBS] [more autopilot options, e.g. --driver human]
#
# BINARY is a built parvolo (build/test/app/parvolo); JOBS runs at once (default 3).
set -euo pipefail
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "usage: every_bus.sh BINARY [JOBS] [autopilot options]  (BINARY: a built parvolo)" >&2
  exit 2
fi
binary="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
jobs="${2:-3}"
case "$jobs" in '' | *[!0-9]* | 0) echo "every_bus.sh: JOBS must be a whole number above 0, got \"$jobs\"" >&2; exit 2 ;; esac
shift $(($# >= 2 ? 2 : 1))
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# One run: MODE LEVEL BUS. Seeds the saved game through a headless script, then lets the
# autopilot play; appends "MODE LEVEL BUS EXIT RESULT-LINE" to results.
one() {
  local binary="$1" work="$2" mode="$3" level="$4" bus="$5"
  shift 5
  local dir="$work/$mode-$level-$bus"
  mkdir -p "$dir"
  {
    printf 'set int Cars %d\nset int Car2 1\nset int Car3 1\n' "$bus"
    case "$mode" in
      career) printf 'set int LevelCompleted %d\n' "$level" ;;
      parking) printf 'set int Cash 500\nset int LevelCompletedparking %d\n' "$level" ;;
      freeride) printf 'set int Cash 500\n' ;;
    esac
  } >"$dir/seed.txt"
  env -u DISPLAY -u WAYLAND_DISPLAY -u PARVOLO_DATA_DIR "$binary" --headless --script "$dir/seed.txt" \
    --data-dir "$dir/data" >/dev/null 2>&1
  local rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u PARVOLO_DATA_DIR -u PARVOLO_AUTOPILOT_TRACE "$binary" --headless --autopilot \
    --mode "$mode" --level "$level" --data-dir "$dir/data" --date 2025-06-03 "$@" >"$dir/out.txt" 2>&1 || rc=$?
  local line
  line="$(grep -E '^autopilot: (career|parking|freeride)( level [0-9]+)? (won|lost|could not run)' "$dir/out.txt" |
    tail -n 1 || true)"
  echo "$mode $level $bus $rc ${line:-no result line}" >>"$work/results"
  rm -rf "$dir/data"
}
running=0
for bus in 0 1 2; do
  runs=()
  for level in $(seq 1 10); do runs+=("career $level"); done
  for level in $(seq 1 40); do runs+=("parking $level"); done
  runs+=("freeride 1")
  for run in "${runs[@]}"; do
    read -r mode level <<<"$run"
    one "$binary" "$work" "$mode" "$level" "$bus" "$@" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
      wait -n
      running=$((running - 1))
    fi
  done
done
wait

# The table: a row a level, a column a bus.
sort -k1,1 -k2,2n -k3,3n "$work/results" | awk '
  { key = $1 " " $2; if (!(key in seen)) { seen[key] = 1; order[++n] = key }
    line = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ /, "", line)
    cell = "LOST (exit " $4 ")"
    if (match(line, / won in [0-9.]+ s/)) {
      cell = substr(line, RSTART + 8, RLENGTH - 8)
      if (match(line, /, [0-9.]+ s left/)) cell = cell " (" substr(line, RSTART + 2, RLENGTH - 7) " left)"
    } else lost++
    cells[key, $3] = cell }
  END {
    print "| level | bus 0 | bus 1 | bus 2 |"; print "| --- | --- | --- | --- |"
    for (i = 1; i <= n; i++) { k = order[i]; print "| " k " | " cells[k, 0] " | " cells[k, 1] " | " cells[k, 2] " |" }
    if (lost) { print lost " runs not won" > "/dev/stderr"; exit 1 }
  }'
