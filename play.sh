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
# The game's debug lines go to a log file; the run ends with a short summary of what happened.
LOG=build/release/demo.log
echo "play: no window can be opened here (no display, or one that cannot be reached): playing the headless demo session"
# The demo keeps its progress in memory: each run starts fresh and touches no saved file.
exec "$BIN" --headless --input app/demo.jsonl --prefs :memory: --log "$LOG" --summary "$@"
