#!/usr/bin/env bash
# Builds the game (Release) and starts it: in a window when there is a display,
# otherwise a headless demo session. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target freekick
BIN=build/release/app/freekick
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && "$BIN" --has-window >/dev/null 2>&1; then
  exec "$BIN" "$@"
fi
echo "play: no display (or no windowed front in this build): running a headless demo session"
exec "$BIN" --headless --input app/demo.jsonl --prefs "${TMPDIR:-/tmp}/freekick-demo.sqlite3" "$@"
