#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs as root directly or through sudo; says what it installs.
set -euo pipefail
PKGS=(cmake g++ pkg-config libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
      libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri xvfb libimgui-dev libbullet-dev
      libglm-dev libopenal-dev libfmt-dev libstb-dev nlohmann-json3-dev sox imagemagick x11-apps time
      openmpi-bin libopenmpi-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "setup: installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=(); elif command -v sudo >/dev/null; then SUDO=(sudo); else
  echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
echo "setup: done"
