#!/usr/bin/env bash
# The browser test: builds the web version, serves it on 127.0.0.1 and plays it with
# touch in headless Chromium and in Firefox ESR on a virtual display (Xvfb), see
# web/test/browser-test.js.
#   web/test/run.sh [--resources DIR] [--out DIR] [--no-build] [-- browser-test args]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
resources=() out="$root/build/web-test" build=1 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --resources) resources=(--resources "$2"); shift 2 ;;
    --out) out="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    --) shift; extra=("$@"); break ;;
    *) echo "web/test/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
"$root/web/setup.sh"
[ "$build" -eq 1 ] && timeout 1500 "$root/web/build.sh" "${resources[@]}"
mkdir -p "$out" && out="$(cd "$out" && pwd)"
node "$root/build/web-cmake/compat_test.js"

port_file="$(mktemp)"
rm -f "$port_file"
python3 "$root/web/serve.py" --dir "$root/build/web" --host 127.0.0.1 --port 0 --port-file "$port_file" >"$out/serve.log" 2>&1 &
server=$!
sound=""
trap 'kill "$server" 2>/dev/null || true; [ -n "$sound" ] && kill "$sound" 2>/dev/null; rm -f "$port_file"' EXIT

# Firefox plays sound only through a sound server (Chromium has its own silent output):
# one of the test's own, with a sink that plays into nothing, on a socket only it knows.
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR="$out/sound" PULSE_SERVER="unix:$out/sound/native"
  rm -rf "$XDG_RUNTIME_DIR" && mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  HOME="$XDG_RUNTIME_DIR" pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$out/sound/native" \
    --log-target=file:"$out/sound.log" >/dev/null 2>&1 &
  sound=$!
  for _ in $(seq 50); do [ -S "$out/sound/native" ] && break; sleep 0.1; done
fi
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
[ -s "$port_file" ] || { echo "web/test/run.sh: the server did not start" >&2; cat "$out/serve.log" >&2; exit 1; }
port="$(cat "$port_file")"

export FK_PUPPETEER="$root/build/web-node/node_modules/puppeteer-core"
# Firefox draws WebGL only on a display: the test runs on one of its own (Chromium runs
# headless there all the same).
display=()
if [ -z "${DISPLAY:-}" ] || ! command -v xdpyinfo >/dev/null || ! xdpyinfo >/dev/null 2>&1; then
  display=(xvfb-run -a -s "-screen 0 1280x1024x24")
fi
timeout 1500 "${display[@]}" node "$root/web/test/browser-test.js" --url "http://127.0.0.1:$port/" --out "$out" "${extra[@]}"
