#!/usr/bin/env bash
# Installs what is missing, builds Parvolo with its tests and benchmarks, and runs every test.
# Extra arguments go to ctest (e.g. -R Store). PARVOLO_TEST_BUILD picks the build folder,
# PARVOLO_CMAKE_ARGS adds CMake settings, PARVOLO_JOBS limits parallel jobs; CI=true makes
# warnings errors.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${PARVOLO_TEST_BUILD:-$root/build/test}"
jobs="${PARVOLO_JOBS:-$(nproc)}"
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON
# shellcheck disable=SC2086  # PARVOLO_CMAKE_ARGS is a list of words
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVOLO_WERROR=$werror \
  ${PARVOLO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -- -j"$jobs"
# The player's own tests draw offscreen and play into a dummy sound card.
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$build"
ctest --output-on-failure -j"$jobs" "$@"
