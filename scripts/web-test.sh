#!/usr/bin/env bash
# The web player in a real browser: builds it (scripts/web.sh --build-only), then plays it in
# Debian's chromium, headless with CPU rendering and a touch screen (tests/web/web-test.mjs):
# privacy by touch, the garage, career level 1 won by the autopilot, a reload that keeps the cash
# and the unlock, screenshots at 19.5:9 and 4:3 and the portrait notice. Screenshots and figures
# go to build/web/test-out (PARVOLO_WEB_BUILD/test-out).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PARVOLO_WEB_BUILD:-$root/build/web}"
export PARVOLO_WEB_BUILD="$build"
"$root/scripts/web.sh" --build-only

# The browser and the test's one npm package (the DevTools protocol client, no browser of its own).
need=()
for p in chromium nodejs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
command -v npm >/dev/null 2>&1 || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "web-test.sh: installing missing Debian packages: ${need[*]}"
  sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
if [ ! -d "$root/tests/web/node_modules/playwright-core" ]; then
  (cd "$root/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi
out="$build/test-out"
rm -rf "$out"
node "$root/tests/web/web-test.mjs" "$build/game/site" "$out"
