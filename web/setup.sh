#!/usr/bin/env bash
# Installs what the web build and its browser test need, only what is missing:
# Debian's emscripten (with the node modules its tools use), tclsh (SQLite makes its
# single source file with it), Chromium, Firefox ESR with Xvfb and PulseAudio (Firefox
# draws WebGL only on a display and plays sound only through a sound server), npm (for
# the browser driver) and the font the game's texts use.  Runs as root directly or
# through sudo; says what it installs.  Then builds the libraries the web version links
# (web/deps.sh, once: a few minutes on a first run).
set -euo pipefail
PKGS=(emscripten node-acorn chromium firefox-esr xvfb xauth pulseaudio tcl python3 fonts-dejavu-core)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm may come from elsewhere (a nodejs package that holds npm itself).
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "web setup: installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); elif command -v sudo >/dev/null; then SUDO=(sudo); else
    echo "web setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; fi
  export DEBIAN_FRONTEND=noninteractive
  for attempt in 1 2 3; do
    if "${SUDO[@]}" apt-get update -qq && "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null; then
      break
    fi
    [ "$attempt" -eq 3 ] && { echo "web setup: apt-get failed" >&2; exit 1; }
    echo "web setup: apt-get failed (another install running?); trying again"; sleep 10
  done
  echo "web setup: done"
fi

# The browser driver (puppeteer-core, which uses the system's Chromium) from the npm
# registry, at the version locked in web/test, kept in the build tree.
root="$(cd "$(dirname "$0")/.." && pwd)"
node_dir="$root/build/web-node"
if [ ! -f "$node_dir/node_modules/puppeteer-core/package.json" ] ||
   ! cmp -s "$root/web/test/package-lock.json" "$node_dir/package-lock.json"; then
  mkdir -p "$node_dir"
  cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$node_dir/"
  echo "web setup: installing the browser driver (npm ci)"
  (cd "$node_dir" && timeout 600 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

# The libraries for WebAssembly (SDL2, Bullet, Dear ImGui, SQLite), built once and kept.
"$root/web/deps.sh" "$root/build/web-deps"
