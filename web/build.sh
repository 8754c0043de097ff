#!/usr/bin/env bash
# Builds the web version into build/web/ (index.html, freekick.js/.wasm/.data, the
# service worker sw.js with the web app's manifest and icons, and the gzip forms of
# them all, which the server sends to browsers that take them).
#   web/build.sh [--resources DIR]
# Without --resources the desktop asset generators are built natively (build/web-native)
# and run, so the page ships the same generated sound, textures and clips as the desktop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
resources=""
while [ $# -gt 0 ]; do
  case "$1" in
    --resources) resources="$2"; shift 2 ;;
    *) echo "web/build.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
n="$(nproc 2>/dev/null || echo 4)"
jobs="${FK_WEB_JOBS:-$(( n < 8 ? n : 8 ))}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
for tool in emcc em++ emcmake emar node tclsh; do
  command -v "$tool" >/dev/null || { echo "web/build.sh: $tool is missing (web/setup.sh installs it)" >&2; exit 1; }
done

"$root/web/deps.sh" "$root/build/web-deps"

if [ -z "$resources" ]; then
  native="$root/build/web-native"
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$native" --target freekick_assets -j"$jobs" >/dev/null
  resources="$native/resources"
fi
resources="$(cd "$resources" && pwd)"
# Everything the generators wrote goes into freekick.data, the textures as their PNG
# files (the level chains beside them are the desktop's: ready to map, but several
# times larger); the sounds go packed (web/pack_sounds.py).
stage="$root/build/web-stage/resources"
rm -rf "$stage" && mkdir -p "$stage"
cp -a "$resources/." "$stage/"
find "$stage" -name '*.levels' -delete
[ -d "$stage/Sound" ] && python3 "$root/web/pack_sounds.py" "$stage/Sound"
# The list of what is packed: a file added or removed packs the resources again.
(cd "$stage" && find . -type f -printf '%p %s %T@\n' | sort) > "$stage/../manifest.new"
cmp -s "$stage/../manifest.new" "$stage/../manifest.txt" || mv "$stage/../manifest.new" "$stage/../manifest.txt"
rm -f "$stage/../manifest.new"

# glm, fmt, nlohmann-json and stb are headers only: the Debian packages' own, and
# nothing else of /usr/include (its C library is not the browser's).
hdr="$root/build/web-deps/headers"
mkdir -p "$hdr"
for h in glm fmt nlohmann stb; do
  [ -e "/usr/include/$h" ] || { echo "web/build.sh: /usr/include/$h is missing (scripts/setup.sh installs it)" >&2; exit 1; }
  ln -sfn "/usr/include/$h" "$hdr/$h"
done

out="$root/build/web"
cm="$root/build/web-cmake"
emcmake cmake -S "$root" -B "$cm" -DCMAKE_BUILD_TYPE=Release -DFK_WEB_DEPS="$root/build/web-deps/prefix" \
  -DFK_WEB_RESOURCES="$stage" -DFK_WEB_HEADERS="$hdr" >/dev/null
if ! cmake --build "$cm" -j"$jobs" >"$cm/build.log" 2>&1; then
  grep -E 'error|Error' "$cm/build.log" | head -40 >&2
  echo "web/build.sh: the web build failed (whole log: $cm/build.log)" >&2
  exit 1
fi
grep -E 'warning:' "$cm/build.log" | sort -u | head -20 >&2 || true

mkdir -p "$out"
# What earlier builds left there and this one no longer makes.
rm -f "$out"/fkgen_* "$out"/minimal.js "$out"/minimal.wasm "$out"/minimal.js.gz "$out"/minimal.wasm.gz
for f in freekick.js freekick.wasm freekick.data minimal_imgui.js minimal_imgui.wasm; do
  [ -f "$cm/$f" ] && cp -u "$cm/$f" "$out/$f"
done
for f in index.html minimal.html minimal-imgui.html manifest.webmanifest; do
  cp -u "$root/web/$f" "$out/$f"
done
python3 "$root/web/make_icons.py" "$out"
# The service worker names each file it keeps with a hash of it: a changed file changes
# sw.js, which is how a browser that has the game learns of a new build.
python3 - "$root/web/sw.js" "$out" <<'PY'
import hashlib, json, os, sys
src, out = sys.argv[1], sys.argv[2]
files = ['index.html', 'freekick.js', 'freekick.wasm', 'freekick.data', 'manifest.webmanifest',
         'icon-192.png', 'icon-512.png']
hashes = {f: hashlib.sha256(open(os.path.join(out, f), 'rb').read()).hexdigest()[:16] for f in files}
text = open(src).read().replace('{/*FILES*/}', json.dumps(hashes, indent=2, sort_keys=True))
dst = os.path.join(out, 'sw.js')
if not os.path.exists(dst) or open(dst).read() != text:
    open(dst + '.tmp', 'w').write(text)
    os.replace(dst + '.tmp', dst)
PY
# gzip -k gives the copy its original's date: a copy as new as its original is up to date.
for f in "$out"/*.html "$out"/*.js "$out"/*.wasm "$out"/*.data "$out"/*.webmanifest; do
  [ -f "$f.gz" ] && ! [ "$f" -nt "$f.gz" ] || gzip -9 -k -f "$f"
done
echo "web build: $out/index.html"
