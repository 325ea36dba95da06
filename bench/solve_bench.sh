#!/usr/bin/env bash
# Solver benchmark: placements generated per second on one core, the first 4-row perfect clear
# from an empty playfield for the default cycle, -longboi and -tgirl (the first answer, and the
# proof of the fewest bytes or how far the time limit let it get), and `build` on stacks of 10
# random blocks. Times are CPU seconds of the process (user + system, from /usr/bin/time, all
# threads together), which a busy machine changes far less than the clock, and the clock's
# seconds beside them with the load average; peak memory is the largest resident size.
#
#   bash bench/solve_bench.sh
#
# BENCH_TIME_LIMIT (default 600) is each search's -time-limit in seconds (on the clock);
# BENCH_THREADS (default 2) the searches' -threads; BENCH_STACKS (default 5) the number of
# 10-block stacks to build. The build is CMake's preset "bench" (build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-bench"
limit=${BENCH_TIME_LIMIT:-600}
threads=${BENCH_THREADS:-2}
stacks=${BENCH_STACKS:-5}
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages time >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target morvat-solve solve_bench_helper >/dev/null
solve="$build/morvat-solve"
work="$build/solve-bench"
rm -rf "$work"
mkdir -p "$work"

cpu_seconds_of() {
  awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%.2f", s }' "$1"
}
wall_of() { awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$1"; }
load() { cut -d' ' -f1 /proc/loadavg; }
peak_kb_of() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }

echo "== placements (random stacks up to 8 rows, a random block at its spawn place)"
"$build/solve_bench_helper" placements 3

echo
echo "== perfect clears from an empty playfield (-time-limit $limit -threads $threads)"
: >"$work/empty.log"
for option in default -longboi -tgirl; do
  args=()
  [ "$option" = default ] || args=("$option")
  set +e
  before=$(load)
  /usr/bin/time -v "$solve" "${args[@]}" -threads "$threads" -time-limit "$limit" -o "$work/pc$option.log" \
    pc "$work/empty.log" >"$work/answer.txt" 2>"$work/err.txt"
  status=$?
  set -e
  summary=$(grep '^morvat-solve:' "$work/err.txt" | grep -v ': found ' | tr '\n' ' ')
  echo "$option: exit $status, $(cpu_seconds_of "$work/err.txt") s CPU, $(wall_of "$work/err.txt") on the clock" \
    "(load $before), peak $(peak_kb_of "$work/err.txt") kB: $summary"
  if [ "$status" -eq 0 ]; then
    echo "  answer: $(cat "$work/answer.txt")"
  fi
done

echo
echo "== build on $stacks stacks of 10 random blocks (default cycle)"
"$build/solve_bench_helper" stacks "$stacks" 10 "$work"
# Each stack with its letters, then with # for every cell (any block may fill it).
for ((n = 0; n < stacks; n++)); do
  sed 's/[ITZJOLS]/#/g' "$work/stack-$n.txt" >"$work/any-$n.txt"
  for target in stack any; do
    set +e
    /usr/bin/time -v "$solve" -time-limit "$limit" build "$work/$target-$n.txt" >"$work/answer.txt" 2>"$work/err.txt"
    status=$?
    set -e
    summary=$(grep '^morvat-solve:' "$work/err.txt" | grep -v ': found ' | tr '\n' ' ')
    echo "$target $n: exit $status, $(cpu_seconds_of "$work/err.txt") s CPU: $summary"
  done
done
