#!/usr/bin/env bash
# Prints every performance figure: each benchmark as a median with its spread over
# repeated runs, measured side by side in one process.  Extra arguments go to the
# benchmark program (e.g. --benchmark_filter=Frame).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target freekick-bench >/dev/null
exec build/release/bench/freekick-bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true \
  --benchmark_display_aggregates_only=true "$@"
