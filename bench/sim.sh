#!/usr/bin/env bash
# The balancing simulator's figures, each a median with its spread (min to max) over
# interleaved repetitions, measured side by side in one run (release build):
#  1. kicks per CPU-second on one thread (1792 kicks: a 16-kick item of each of the 112
#     combinations), then kicks per second on every core, each thread playing as many
#     kicks as the one did (N x 1792 on N threads, the same seed), and their ratio
#     (freekick-sim --bench, both in the same process, one right after the other);
#  2. kicks per second with 1, 2, 4 and 8 MPI ranks of one thread and with one rank of
#     8 threads, the same kicks and seed each time (the tool's own figure: kicks over
#     the wall time from the first item handed out to the last result in, so process
#     start-up under mpirun is not in it);
#  3. a 14 x 4 x 2 sweep of 5 variants at 20,000 kicks each (and the game's tables
#     beside them) on every core, timed from exec to exit.
# REPS (default 5) sets the repetitions; KICKS (default 7168) the kicks of part 2; CORES
# (default every core) the threads of parts 1 and 3 and the most ranks or threads of part 2,
# for a machine shared with others (CORES=6 bench/sim.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"${CORES:-$(nproc)}" --target freekick-sim >/dev/null
SIM=$PWD/build/release/tools/freekick-sim
REPS=${REPS:-5}
KICKS=${KICKS:-7168}
CORES=${CORES:-$(nproc)}
WIDE=$(( CORES < 8 ? CORES : 8 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMPI_MCA_btl=self,vader

# median and spread of the numbers on standard input
stats() { sort -g | awk '{v[NR]=$1} END {m=(NR%2)?v[(NR+1)/2]:(v[NR/2]+v[NR/2+1])/2;
  printf "%.1f (%.1f to %.1f)", m, v[1], v[NR]}'; }
speed() { sed -n 's/.* \([0-9.]*\) kicks per second.*/\1/p' | tail -1; }

echo "machine load at the start (uptime): $(uptime | sed 's/.*load average: //')"
echo "== 1. one thread and $CORES threads ($REPS repetitions)"
for r in $(seq "$REPS"); do
  "$SIM" --bench --threads "$CORES" --seed "$r" > bench.txt
  sed -n 's/^sim single thread: \([0-9.]*\) kicks per CPU-second.*/\1/p' bench.txt >> one.txt
  sed -n "s/^sim $CORES threads: \([0-9.]*\) kicks per second.*/\1/p" bench.txt >> all.txt
  sed -n "s/^sim $CORES threads: .*; \([0-9.]*\) kicks per CPU-second.*/\1/p" bench.txt >> allcpu.txt
  sed -n 's/^sim ratio: \([0-9.]*\)x.*/\1/p' bench.txt >> ratio.txt
  sed -n "s/.*ran on \([0-9.]*\) cores.*/\1/p" bench.txt >> got.txt
done
echo "one thread:    $(stats < one.txt) kicks per CPU-second"
echo "$CORES threads:    $(stats < all.txt) kicks per second"
echo "ratio:         $(stats < ratio.txt) x the one-thread rate"
echo "cores the $CORES threads got (CPU-s / wall-s): $(stats < got.txt)"
echo "$CORES threads:    $(stats < allcpu.txt) kicks per CPU-second (each thread's own efficiency)"

if command -v mpirun >/dev/null; then
  echo "== 2. MPI ranks and threads, $KICKS kicks each ($REPS repetitions, interleaved)"
  configs=("1 1" "2 1" "4 1" "$WIDE 1" "1 $WIDE")
  for r in $(seq "$REPS"); do
    for c in "${configs[@]}"; do
      set -- $c
      mpirun --oversubscribe --bind-to none -np "$1" "$SIM" --threads "$2" --kicks "$KICKS" --seed 3 --no-progress \
        --checkpoint ck --csv "r$1t$2.csv" --svg s.svg | speed >> "mpi-$1-$2.txt"
    done
  done
  for c in "${configs[@]}"; do
    set -- $c
    printf "%d rank(s) x %d thread(s): %s kicks per second\n" "$1" "$2" "$(stats < "mpi-$1-$2.txt")"
  done
  paste "mpi-$WIDE-1.txt" "mpi-1-$WIDE.txt" | awk '{print $1/$2}' > ranks-vs-threads.txt
  echo "$WIDE ranks x 1 / 1 rank x $WIDE: $(stats < ranks-vs-threads.txt)"
  for c in "${configs[@]}"; do set -- $c; cmp -s r1t1.csv "r$1t$2.csv" || echo "CSV of $1 x $2 differs!"; done
fi

echo "== 3. sweep: 5 variants at 20,000 kicks each beside the game's tables, $CORES cores"
cat > sweep.json <<'JSON'
{"kicks": 20000, "variants": [
  {"name": "wider slide", "set": {"keeper.all.flyDistance": 2.5}},
  {"name": "quicker steps", "set": {"keeper.all.moveSpeed": 3.5}},
  {"name": "full dive window", "set": {"keeper.0.delayFactor": 1, "keeper.1.delayFactor": 1}},
  {"name": "lower flights", "set": {"shooter.all.yMid_Max": 3.6}},
  {"name": "sharper aim", "set": {"shooting.all.aim": 0.9}}]}
JSON
start=$(date +%s.%N)
"$SIM" --sweep sweep.json --threads "$CORES" --no-progress --checkpoint ck --csv sweep.csv --svg sweep.svg > sweep.txt
end=$(date +%s.%N)
grep "kicks on" sweep.txt
awk -v a="$start" -v b="$end" 'BEGIN {printf "sweep: %.1f s from exec to exit\n", b - a}'
echo "machine load at the end (uptime): $(uptime | sed 's/.*load average: //')"
