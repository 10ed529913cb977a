#!/usr/bin/env bash
# The long run: the autopilot plays every level in a loop, headless, for 30 minutes of game time
# (or MINUTES), and fails when resident memory keeps growing or anything is logged as an error.
# Not part of the ctest run (there it is skipped). Usage: scripts/soak.sh [MINUTES]
# PARVOLO_TEST_BUILD picks the build folder (default build/soak), PARVOLO_JOBS the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
minutes="${1:-30}"
build="${PARVOLO_TEST_BUILD:-$root/build/soak}"
jobs="${PARVOLO_JOBS:-4}"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVOLO_BUILD_BENCH=OFF \
  -DPARVOLO_BUILD_PLAYER=OFF >/dev/null
cmake --build "$build" --target parvolo_tests -- -j"$jobs"
PARVOLO_SOAK_MINUTES="$minutes" "$build/tests/parvolo_tests" --gtest_filter='QualitySoak.*'
