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

# apt-get source needs deb-src lines: they are made from the machine's own lines for Debian's
# archive (those signed with Debian's archive key), with the same addresses and suites.
debian_source_lines() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$1" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
      /Signed-By: *\/usr\/share\/keyrings\/debian-archive-keyring\.gpg/ && /(^|\n)Types:[^\n]*deb( |\n|$)/ {
        n = split($0, l, "\n"); out = ""
        for (i = 1; i <= n; i++) {
          if (l[i] ~ /^#/) continue
          if (l[i] ~ /^Types:/) l[i] = "Types: deb-src"
          out = out l[i] "\n"
        }
        printf "%s\n", out
      }' "$f"
  done
  # One-line lists: the "deb" lines of the Debian archive become "deb-src" stanzas.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk '$1 == "deb" && $0 ~ /debian/ && $0 !~ /\[/ {
        printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $2, $3
        for (i = 4; i <= NF; i++) printf " %s", $i
        printf "\n\n"
      }' "$f"
  done
}
fetch_source() {  # package
  local pkg="$1"
  if compgen -G "$deps/src/$pkg-*/CMakeLists.txt" >/dev/null; then return; fi
  if ! apt-get source --print-uris -qq "$pkg" 2>/dev/null | grep -q .; then
    local list=/etc/apt/sources.list.d/parvolo-web-src.sources lines
    lines="$(debian_source_lines "$list")"
    if [ -z "$lines" ]; then
      echo "web.sh: no Debian archive in the apt sources to take source lines from; add deb-src" \
        "lines for it and run again" >&2
      exit 1
    fi
    echo "web.sh: adding Debian source lines ($list) to fetch $pkg's source"
    printf '%s\n' "$lines" | as_root tee "$list" >/dev/null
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
  # The game's precompiled header: the cache takes sources built over it only with these.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros,include_file_mtime,include_file_ctime"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# Both are built by app/web/deps/CMakeLists.txt (see there why not by their own CMake files); the
# stamp names the versions and that file, so a change to any of them builds them again.
deps_stamp="sdl2 $sdl_version bullet $bullet_version emcc $emcc_version $(sha256sum "$root/app/web/deps/CMakeLists.txt" | cut -c1-16)"
if [ ! -f "$deps/.stamp" ] || [ "$(cat "$deps/.stamp")" != "$deps_stamp" ]; then
  fetch_source libsdl2
  fetch_source bullet
  sdl_src="$(dirname "$(compgen -G "$deps/src/libsdl2-*/CMakeLists.txt" | head -n 1)")"
  bullet_src="$(dirname "$(compgen -G "$deps/src/bullet-*/CMakeLists.txt" | head -n 1)")"
  echo "web.sh: building SDL2 and Bullet for WebAssembly from $(basename "$sdl_src") and $(basename "$bullet_src")" \
    "(once; kept in $deps)"
  rm -rf "$deps/sdl2" "$deps/bullet" "$deps/build" "$deps/.stamp"
  emcmake cmake -S "$root/app/web/deps" -B "$deps/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSDL2_SOURCE="$sdl_src" -DBULLET_SOURCE="$bullet_src" -DCMAKE_INSTALL_PREFIX="$deps" "${launcher[@]}" \
    >"$deps/configure.log" 2>&1 || {
    echo "web.sh: configuring SDL2 and Bullet failed; see $deps/configure.log" >&2
    exit 1
  }
  cmake --build "$deps/build" -- -j"$jobs" >"$deps/build.log" 2>&1 || {
    echo "web.sh: building SDL2 and Bullet failed; see $deps/build.log" >&2
    exit 1
  }
  cmake --install "$deps/build" >/dev/null
  rm -rf "$deps/build"
  echo "$deps_stamp" >"$deps/.stamp"
fi

# ---- the game ---------------------------------------------------------------------------------
game="$build/game"
werror=OFF
[ "${CI:-}" = true ] && werror=ON
emcmake cmake -S "$root/app/web" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DPARVOLO_WEB_DEPS="$deps" -DPARVOLO_WERROR="$werror" "${launcher[@]}" >/dev/null
cmake --build "$game" -- -j"$jobs" 2>&1 | tee "$game/build.log" || {
  if grep -q -E "redefinition of|different language linkage|conflicting types" "$game/build.log"; then
    echo "web.sh: a file-local name clashes with another source's in a batch; add the file named" \
      "above to the list of sources compiled on their own in app/web/CMakeLists.txt" >&2
  fi
  exit 1
}
site="$game/site"
mkdir -p "$site"
for f in parvolo.html parvolo.js parvolo.wasm parvolo.data; do cp -f "$game/$f" "$site/$f"; done
mv -f "$site/parvolo.html" "$site/index.html"
# Compressed copies beside the files: app/web/serve.py sends them to browsers that take gzip.
for f in index.html parvolo.js parvolo.wasm parvolo.data; do gzip -9 -n -k -f "$site/$f"; done
size=$(du -cb "$site"/parvolo.js "$site"/parvolo.wasm "$site"/parvolo.data | tail -n 1 | cut -f1)
packed=$(du -cb "$site"/parvolo.js.gz "$site"/parvolo.wasm.gz "$site"/parvolo.data.gz | tail -n 1 | cut -f1)
echo "web.sh: the page is in $site ($((size / 1024)) KiB, $((packed / 1024)) KiB compressed, to download:" \
  "game code, WebAssembly, content)"

[ "$serve" -eq 1 ] || exit 0
exec python3 "$root/app/web/serve.py" --root "$site" --host "$host" --port "$port"
