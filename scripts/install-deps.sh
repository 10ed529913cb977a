#!/usr/bin/env bash
# Installs the Debian packages Parvolo needs to build, test and play, when they are missing, and
# says which. Uses sudo when not run as root. A second run with nothing missing installs nothing.
set -euo pipefail

packages=(
  # compiler and build
  g++ cmake ninja-build pkg-config
  # engine libraries
  libbullet-dev nlohmann-json3-dev
  # the desktop player: window, OpenGL ES, offscreen rendering for tests, font, image writing
  libsdl2-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libstb-dev fonts-dejavu-core
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the store benchmark compares with SQLite
  libsqlite3-dev
  # content generators (the city), run again by the tests
  python3
  # web links and the share button open the desktop's browser and mail composer
  xdg-utils
  # fuzzing in CI (libFuzzer)
  clang libclang-rt-dev
)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "parvolo: this script needs Debian's dpkg and apt-get; please install these packages yourself:" >&2
  echo "  ${packages[*]}" >&2
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "parvolo: all needed Debian packages are installed"
  exit 0
fi

echo "parvolo: installing missing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "parvolo: not root and sudo is not installed; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
