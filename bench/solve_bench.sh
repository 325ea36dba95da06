#!/usr/bin/env bash
# Solver benchmark, each figure beside the same figure of a baseline built from git in the same
# run: placements generated per second on one core; the bound the search starts from; the
# 4-row perfect clear from an empty playfield for the default cycle, -longboi and -tgirl (CPU
# seconds, peak memory, placements searched, and whether both give the same answer); the
# instructions of three of those searches counted by callgrind, which a busy machine does not
# change; and `build` on stacks of 10 random blocks. CPU seconds are the process's user +
# system time from /usr/bin/time, all threads together; the clock's seconds and the load average
# stand beside them.
#
#   bash bench/solve_bench.sh
#
# BENCH_BASELINE (default a143e38, the split solver before the bound from the columns) is the
# revision set beside this tree: it is taken from git with `git archive` and built with the same
# preset in build-bench/baseline/ (bench/baseline.sh builds the other benchmarks' with the
# Release type, which sets different flags from this preset's). BENCH_TIME_LIMIT
# (default 600) is each search's -time-limit in seconds on the clock; BENCH_THREADS (default 1)
# their -threads; BENCH_STACKS (default 5) the number of 10-block stacks to build;
# BENCH_CALLGRIND=0 leaves out the instruction counts (they take minutes: the baseline's T blocks
# ran 34 billion instructions). The build is CMake's preset "bench" (build-bench/).
set -euo pipefail
cd "$(dirname "$0")/.."
build="build-bench"
limit=${BENCH_TIME_LIMIT:-600}
threads=${BENCH_THREADS:-1}
stacks=${BENCH_STACKS:-5}
baseline=${BENCH_BASELINE:-a143e38}
callgrind=${BENCH_CALLGRIND:-1}
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages time valgrind >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j2 --target morvat-solve solve_bench_helper >/dev/null

# The baseline: the revision's files as git has them, built again only when the revision changes.
base_rev=$(git rev-parse --verify "$baseline^{commit}")
base_root="$build/baseline"
base_src="$base_root/src"
if [ "$(cat "$base_root/revision" 2>/dev/null)" != "$base_rev" ]; then
  rm -rf "$base_root"
  mkdir -p "$base_src"
  git archive "$base_rev" | tar -x -C "$base_src"
  echo "$base_rev" >"$base_root/revision"
fi
(cd "$base_src" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench -j2 --target morvat-solve solve_bench_helper >/dev/null)
base_name="baseline $(git rev-parse --short "$base_rev")"

now_solve="$build/morvat-solve"
base_solve="$base_src/$build/morvat-solve"
work="$build/solve-bench"
rm -rf "$work"
mkdir -p "$work"

cpu_seconds_of() {
  awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%.2f", s }' "$1"
}
wall_of() { awk -F': ' '/Elapsed \(wall clock\)/ { print $2 }' "$1"; }
load() { cut -d' ' -f1 /proc/loadavg; }
peak_kb_of() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
placements_of() { grep -o '[0-9]* placements' "$1" | tail -1 | cut -d' ' -f1; }
# The summary line of a search, without the answers found on the way.
summary_of() { grep '^morvat-solve:' "$1" | grep -v ': found ' | tail -1 | sed 's/^morvat-solve: //'; }

# One search by both programs, one after the other: `search NAME ARGS...` prints the figures of
# each and whether their answers are the same bytes.
search() {
  local name=$1 which out status
  shift
  for which in now base; do
    out="$work/$name.$which"
    local solve=$now_solve
    [ "$which" = now ] || solve=$base_solve
    set +e
    /usr/bin/time -v "$solve" "$@" >"$out.answer" 2>"$out.err"
    status=$?
    set -e
    echo "$status" >"$out.status"
  done
  for which in now base; do
    out="$work/$name.$which"
    local label="now"
    [ "$which" = now ] || label=$base_name
    printf '  %-16s exit %s, %6s s CPU, %s on the clock, peak %s kB, %s placements: %s\n' "$label" \
      "$(cat "$out.status")" "$(cpu_seconds_of "$out.err")" "$(wall_of "$out.err")" "$(peak_kb_of "$out.err")" \
      "$(placements_of "$out.err")" "$(summary_of "$out.err")"
  done
  if [ "$(cat "$work/$name.now.status")" = 4 ] || [ "$(cat "$work/$name.base.status")" = 4 ]; then
    echo "  answers not compared: a search ran out of time"
  elif cmp -s "$work/$name.now.answer" "$work/$name.base.answer"; then
    echo "  the same answer: $(head -c 80 "$work/$name.now.answer")"
  else
    echo "  DIFFERENT ANSWERS: now \"$(cat "$work/$name.now.answer")\", baseline \"$(cat "$work/$name.base.answer")\""
  fi
}

# The instructions of a search by both programs, counted by callgrind.
instructions() {
  local name=$1 which
  shift
  local counts=()
  for which in now base; do
    local solve=$now_solve
    [ "$which" = now ] || solve=$base_solve
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$solve" "$@" >/dev/null 2>"$work/$name.$which.callgrind" ||
      true
    counts+=("$(awk '/Collected :/ { print $NF }' "$work/$name.$which.callgrind")")
  done
  awk -v name="$name" -v now="${counts[0]}" -v base="${counts[1]}" -v base_name="$base_name" 'BEGIN {
    printf "  %-34s %8.3f billion instructions (%s: %8.3f billion, %.1fx)\n", name, now / 1e9, base_name, base / 1e9, base / now
  }'
}

echo "== placements (random stacks up to 8 rows, a random block at its spawn place, one core)"
echo "  now:             $("$build/solve_bench_helper" placements 3)"
echo "  $base_name: $("$base_src/$build/solve_bench_helper" placements 3)"

echo
echo "== the bound at the start of a game, 10 blocks (the fewest bytes: 201, -longboi 196, -tgirl 199)"
echo "  now:             $("$build/solve_bench_helper" bounds | tr '\n' ' ')"
echo "  $base_name: $("$base_src/$build/solve_bench_helper" bounds 2>/dev/null | tr '\n' ' ' || echo "its helper does not print it")"

echo
echo "== perfect clears from an empty playfield (-time-limit $limit -threads $threads; load $(load))"
: >"$work/empty.log"
for option in default -longboi -tgirl; do
  args=()
  [ "$option" = default ] || args=("$option")
  echo "$option:"
  search "pc$option" "${args[@]}" -threads "$threads" -time-limit "$limit" pc "$work/empty.log"
done

# The first two blocks of the default cycle's perfect clear of the fewest bytes (a long bar, then
# a hold and a Z): the proof of the 8 blocks after them.
printf '%s' SSSSSSSSSSSSSSSSSSDSCSSSSSSSSSSSSSSSSSDDDDSS >"$work/two_blocks.log"
echo "default, after the first two blocks of its answer:"
search two_blocks -threads 1 pc "$work/two_blocks.log"

if [ "$callgrind" != 0 ]; then
  echo
  echo "== instructions (callgrind, one thread)"
  instructions "pc -longboi, empty playfield" -threads 1 -longboi pc "$work/empty.log"
  instructions "pc -tgirl, empty playfield" -threads 1 -tgirl pc "$work/empty.log"
  instructions "pc, after two blocks of its answer" -threads 1 pc "$work/two_blocks.log"
fi

echo
echo "== build on $stacks stacks of 10 random blocks (default cycle)"
"$build/solve_bench_helper" stacks "$stacks" 10 "$work"
# Each stack with its letters, then with # for every cell (any block may fill it).
for ((n = 0; n < stacks; n++)); do
  sed 's/[ITZJOLS]/#/g' "$work/stack-$n.txt" >"$work/any-$n.txt"
  for target in stack any; do
    echo "$target $n:"
    search "$target-$n" -threads "$threads" -time-limit "$limit" build "$work/$target-$n.txt"
  done
done
