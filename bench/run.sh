#!/usr/bin/env bash
# Prints every performance figure beside its baseline, each as a median with its spread
# over seven repetitions interleaved with the baseline's, in one run on this machine.
#   1. headless (freekick-bench, Google Benchmark): repetitions of all benchmarks are
#      interleaved at random; the match frame is shown in Bullet steps alone.
#   2. windowed (freekick-window-bench): the game, the clear-only loop (freekick-minimal)
#      and the picture floor (freekick-picture-floor: the game's own flight frame as one
#      textured quad, a moving ball and a line of text) as separate processes, one after
#      the other, repetition after repetition; the flight frame against both.
# Arguments go to the headless benchmark program (e.g. --benchmark_filter=Match);
# BENCH_WINDOW=0 leaves the window figures out, BENCH_REPS sets the repetitions;
# BENCH_BEFORE=PATH (another build's freekick) times its flight frame in the same runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${BENCH_JOBS:-8}" --target freekick-bench freekick freekick-minimal freekick-picture-floor freekick-window-bench >/dev/null
reps="${BENCH_REPS:-7}"
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "== headless: median, coefficient of variation and range over $reps interleaved repetitions"
build/release/bench/freekick-bench --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_display_aggregates_only=true "$@" | tee "$out"
# The match frame over Bullet's own step, from the two medians above.
awk '$1=="BM_MatchFrameDuringKick_median"{f=$2} $1=="BM_BulletStepAlone_median"{b=$2}
     END{if (f && b) printf("\nmatch frame in flight / Bullet stepSimulation alone: %.2f steps (medians %.2f us / %.2f us)\n", f/b, f, b)}' "$out"
if [ "${BENCH_WINDOW:-1}" != 0 ]; then
  echo
  echo "== windowed (Xvfb, llvmpipe unless a GPU is there)"
  wargs=(--reps "$reps")
  if [ -n "${BENCH_BEFORE:-}" ]; then wargs+=(--before "$BENCH_BEFORE"); fi
  if [ -n "${DISPLAY:-}" ]; then
    build/release/bench/freekick-window-bench "${wargs[@]}"
  else
    xvfb-run -a -s "-screen 0 1920x1920x24" build/release/bench/freekick-window-bench "${wargs[@]}"
  fi
fi
