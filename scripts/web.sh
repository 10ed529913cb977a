#!/usr/bin/env bash
# Builds the web player (WebAssembly + WebGL 2) and serves it on http://127.0.0.1:8080/.
#
#   ./scripts/web.sh                  install what is missing, build, serve on 127.0.0.1
#   ./scripts/web.sh --host 0.0.0.0   serve on every address, for a phone on the same network
#   ./scripts/web.sh --port N         another port
#   ./scripts/web.sh --build-only     build and stop (CI, scripts/web-test.sh)
#
# Uses Debian's emscripten. SDL2 and Bullet are built for WebAssembly once from Debian's own
# source packages and kept under the build folder (build/web/deps), so later runs only build the
# game. PARVOLO_WEB_BUILD names another build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PARVOLO_WEB_BUILD:-$root/build/web}"
jobs="${PARVOLO_JOBS:-$(nproc)}"
host=127.0.0.1
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --host) host="${2:?--host needs an address}"; shift 2 ;;
    --port) port="${2:?--port needs a number}"; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see ./scripts/web.sh --help)" >&2; exit 2 ;;
  esac
done
case "$port" in '' | *[!0-9]*) echo "web.sh: --port takes a number, not \"$port\"" >&2; exit 2 ;; esac

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then sudo=(sudo); fi
fi
as_root() {
  if [ "$(id -u)" -ne 0 ] && [ ${#sudo[@]} -eq 0 ]; then
    echo "web.sh: not root and sudo is not installed; as root, run: $*" >&2
    exit 1
  fi
  "${sudo[@]}" "$@"
}

# ---- Debian packages ------------------------------------------------------------------------
# Compilers and the game's header-only libraries come from the desktop's list.
"$root/scripts/install-deps.sh"
packages=(emscripten dpkg-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "web.sh: installing missing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# emscripten's JavaScript tools want Debian's acorn, which a node from elsewhere does not see.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"

# ---- SDL2 and Bullet for WebAssembly, from Debian's source packages -------------------------
deps="$build/deps"
mkdir -p "$deps/src"
sdl_version="$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null || true)"
bullet_version="$(dpkg-query -W -f='${Version}' libbullet-dev 2>/dev/null || true)"
emcc_version="$(emcc -dumpversion 2>/dev/null || true)"

# apt-get source needs deb-src lines; they are added for the suites the machine already uses.
fetch_source() {  # package
  local pkg="$1"
  if compgen -G "$deps/src/$pkg-*/CMakeLists.txt" >/dev/null; then return; fi
  if ! apt-get source --print-uris -qq "$pkg" 2>/dev/null | grep -q .; then
    local list=/etc/apt/sources.list.d/parvolo-web-src.sources
    echo "web.sh: adding Debian source lines ($list) to fetch $pkg's source"
    local suites
    suites="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    as_root tee "$list" >/dev/null <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suites $suites-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    as_root apt-get update -qq
  fi
  (cd "$deps/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
    echo "web.sh: could not fetch the source of Debian's $pkg (apt-get source $pkg)" >&2
    exit 1
  }
}

# A compiler cache, where there is one, with paths taken relative to the tree so that another
# clone of it (CI's) reuses the same objects.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# build_dep NAME STAMP SOURCE-PACKAGE "TARGETS" INSTALL-FUNCTION CMAKE-ARGS...
build_dep() {
  local name="$1" stamp="$2" pkg="$3" targets="$4" install="$5"
  shift 5
  if [ -f "$deps/$name/.stamp" ] && [ "$(cat "$deps/$name/.stamp")" = "$stamp" ]; then return; fi
  fetch_source "$pkg"
  local src
  src="$(compgen -G "$deps/src/$pkg-*/CMakeLists.txt" | head -n 1)"
  src="$(dirname "$src")"
  echo "web.sh: building $name for WebAssembly from $(basename "$src") (once; kept in $deps/$name)"
  rm -rf "$deps/$name" "$deps/$name-build"
  emcmake cmake -S "$src" -B "$deps/$name-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps/$name" "${launcher[@]}" "$@" >"$deps/$name-configure.log" 2>&1 || {
    echo "web.sh: configuring $name failed; see $deps/$name-configure.log" >&2
    exit 1
  }
  # shellcheck disable=SC2086 # the targets are words
  cmake --build "$deps/$name-build" -j"$jobs" ${targets:+--target $targets} >"$deps/$name-build.log" 2>&1 || {
    echo "web.sh: building $name failed; see $deps/$name-build.log" >&2
    exit 1
  }
  "$install" "$src" "$deps/$name-build" "$deps/$name"
  rm -rf "$deps/$name-build"
  echo "$stamp" >"$deps/$name/.stamp"
}
install_whole() { cmake --install "$2" >/dev/null; }
# Bullet: only the three libraries the engine links, with the headers from the source tree.
install_bullet() {  # src build prefix
  mkdir -p "$3/lib" "$3/include/bullet"
  (cd "$1/src" && find . -name '*.h' -exec cp --parents {} "$3/include/bullet/" \;)
  for lib in BulletDynamics BulletCollision LinearMath; do cp "$2/src/$lib/lib$lib.a" "$3/lib/"; done
}

# SDL2 without the parts the player does not use (its 2D renderer, haptics, sensors...).
build_dep sdl2 "sdl2 $sdl_version emcc $emcc_version lean" libsdl2 "" install_whole \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF \
  -DSDL_HIDAPI=OFF -DSDL_POWER=OFF -DSDL_SENSOR=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF
build_dep bullet "bullet $bullet_version emcc $emcc_version float, three libraries" bullet \
  "BulletDynamics BulletCollision LinearMath" install_bullet \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_BULLET3=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_ENET=OFF \
  -DBUILD_CLSOCKET=OFF -DUSE_GLUT=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF

# ---- the game ---------------------------------------------------------------------------------
game="$build/game"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
emcmake cmake -S "$root/app/web" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPARVOLO_WEB_DEPS="$deps" -DPARVOLO_WERROR="$werror" "${launcher[@]}" >/dev/null
cmake --build "$game" -- -j"$jobs"
site="$game/site"
mkdir -p "$site"
for f in parvolo.html parvolo.js parvolo.wasm parvolo.data; do cp -f "$game/$f" "$site/$f"; done
mv -f "$site/parvolo.html" "$site/index.html"
size=$(du -cb "$site"/parvolo.js "$site"/parvolo.wasm "$site"/parvolo.data | tail -n 1 | cut -f1)
echo "web.sh: the page is in $site ($((size / 1024)) KiB to download: game code, WebAssembly, content)"

[ "$serve" -eq 1 ] || exit 0
exec python3 "$root/app/web/serve.py" --root "$site" --host "$host" --port "$port"
