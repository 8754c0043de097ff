#!/usr/bin/env bash
# Builds the web version, serves it on 127.0.0.1 and prints its budgets (web/bench/bench.js).
#   web/bench/run.sh [--no-build] [--runs N]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=1 extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0; shift ;;
    *) extra+=("$1"); shift ;;
  esac
done
"$root/web/setup.sh"
[ "$build" -eq 1 ] && "$root/web/build.sh"
port_file="$(mktemp)" && rm -f "$port_file"
python3 "$root/web/serve.py" --dir "$root/build/web" --host 127.0.0.1 --port 0 --port-file "$port_file" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$port_file"' EXIT
for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
export FK_PUPPETEER="$root/build/web-node/node_modules/puppeteer-core"
timeout 600 node "$root/web/bench/bench.js" --url "http://127.0.0.1:$(cat "$port_file")/" "${extra[@]}"
