#!/usr/bin/env bash
# Builds and runs every test.  --sanitize: AddressSanitizer + UBSan build;
# --tsan: ThreadSanitizer build of the engine and ad tests.  Other arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")"
preset=debug
args=()
for a in "$@"; do
  case "$a" in
    --sanitize) preset=sanitize ;;
    --tsan) preset=tsan ;;
    *) args+=("$a") ;;
  esac
done
scripts/setup.sh
web/setup.sh   # emscripten, Chromium and the browser driver for the web version's test
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j"$(nproc)"
# Tests run in parallel, one per core up to eight (window and sound checks take two).
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
ctest --preset "$preset" -j"$jobs" "${args[@]}"
