#!/usr/bin/env bash
# The web version: installs what is missing, builds it into build/web/ (its page is
# index.html) and serves it for a phone or a browser on this network to open.
#   ./web.sh [--build] [--port N] [--host ADDRESS]
#   --build   only build; --port (8080) and --host (127.0.0.1: this machine only; 0.0.0.0
#             for every interface, so that a phone on this network can open it) for serving
set -euo pipefail
cd "$(dirname "$0")"
build_only=0 port=8080 host=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1; shift ;;
    --port) port="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    -h|--help) sed -n '2,6p' "$0" | cut -c3-; exit 0 ;;
    *) echo "web.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
scripts/setup.sh   # the desktop packages: the asset generators are built natively
web/setup.sh
web/build.sh
[ "$build_only" -eq 1 ] && exit 0
case "$host" in
  127.0.0.1|localhost) echo "Open http://127.0.0.1:$port/ here (--host 0.0.0.0 serves a phone on this network too)" ;;
  0.0.0.0) echo "Open http://127.0.0.1:$port/ here$(for a in $(hostname -I 2>/dev/null); do
    case "$a" in *:*) ;; *) printf ', or http://%s:%s/ from a phone on this network' "$a" "$port" ;; esac; done)" ;;
  *) echo "Open http://$host:$port/" ;;
esac
exec python3 web/serve.py --dir build/web --host "$host" --port "$port"
