#!/usr/bin/env bash
# Installs what is missing, builds Parvolo (Release) and starts the game. Extra arguments go to
# the game, e.g. ./scripts/play.sh --headless --scene Demo --frames 60. Without a display it runs
# the autopilot's demo headless and prints each level's result line.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
build="${PARVOLO_PLAY_BUILD:-$root/build/release}"
jobs="${PARVOLO_JOBS:-$(nproc)}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARVOLO_BUILD_TESTS=OFF \
  -DPARVOLO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target parvolo -- -j"$jobs"
# No display for a window: the autopilot plays its demo headless instead, a result line a level.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; then
  case " $* " in
    *" --headless "* | *" --check "* | *" --help "* | *" -h "* | *" --version "* | *" --replay "* | *" --script "*) ;;
    *)
      echo "play.sh: no display; the autopilot plays the demo headless (docs/autopilot.md)" >&2
      exec "$build/app/parvolo" --headless --autopilot "$@"
      ;;
  esac
fi
exec "$build/app/parvolo" "$@"
