#!/usr/bin/env bash
# Installs what is missing, builds Parvolo (Release) and starts the game. Extra arguments go to
# the game, e.g. ./scripts/play.sh --headless --scene Demo --frames 60
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${PARVOLO_PLAY_BUILD:-$root/build/release}"
jobs="${PARVOLO_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVOLO_BUILD_TESTS=OFF \
  -DPARVOLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target parvolo -- -j"$jobs"
exec "$build/app/parvolo" "$@"
