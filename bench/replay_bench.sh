#!/usr/bin/env bash
# Replay benchmark: how fast morvat-replay carries out a long move log and how much memory
# it needs. Builds a Release tree when needed, writes a made-up game of COMMANDS commands
# (default 20,000,000: more than the 16,777,216 that fit in the move log's first page) with
# make_move_log, replays it three times under /usr/bin/time -v, and prints commands per
# second and the peak resident memory. A last run with -o checks that the log the checker
# records again has the length of the input and equals it byte for byte.
#
#   bash bench/replay_bench.sh [COMMANDS]
#
# The build is CMake's preset "release" (build-release/). The generated log is kept there and
# reused.
set -euo pipefail
cd "$(dirname "$0")/.."
commands=${1:-20000000}
build="build-release"
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages time >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target morvat-replay make_move_log >/dev/null

work="$build/replay-bench"
mkdir -p "$work"
log="$work/game-$commands.txt"
if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -ne "$commands" ]; then
  echo "generating $commands commands (make_move_log -seed 1)..."
  "$build/tools/make_move_log" -seed 1 "$commands" "$log"
fi

# Wall-clock seconds and peak resident kB of one run, from /usr/bin/time -v.
seconds_of() {
  awk -F': ' '/Elapsed \(wall clock\)/ {
      n = split($2, part, ":"); s = 0
      for (i = 1; i <= n; i++) s = s * 60 + part[i]
      print s }' "$1"
}
peak_kb_of() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
# User plus system CPU seconds: what the replay cost, whatever else the machine is doing.
cpu_seconds_of() {
  awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { print s }' "$1"
}

millions_per_second() { awk -v n="$commands" -v s="$1" 'BEGIN { printf "%.1f", (s > 0 ? n / s / 1e6 : 0) }'; }
less_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

echo "replaying $log ($commands bytes) with $build/morvat-replay"
best=""
best_cpu=""
for run in 1 2 3; do
  /usr/bin/time -v "$build/morvat-replay" "$log" >"$work/report.txt" 2>"$work/time.txt"
  s=$(seconds_of "$work/time.txt")
  cpu=$(cpu_seconds_of "$work/time.txt")
  kb=$(peak_kb_of "$work/time.txt")
  echo "run $run: ${s} s wall ($(millions_per_second "$s") million commands/s), ${cpu} s CPU" \
    "($(millions_per_second "$cpu") million commands/s), peak RSS ${kb} kB"
  if [ -z "$best" ] || less_than "$s" "$best"; then best=$s; fi
  if [ -z "$best_cpu" ] || less_than "$cpu" "$best_cpu"; then best_cpu=$cpu; fi
done

/usr/bin/time -v "$build/morvat-replay" -o "$work/recorded.txt" "$log" >"$work/report.txt" 2>"$work/time.txt"
recorded=$(stat -c %s "$work/recorded.txt")
move_count=$(awk '$1 == "move_count" { print $2 }' "$work/report.txt")
same="differs from the input"
if cmp -s "$log" "$work/recorded.txt"; then
  same="equals the input"
fi

echo
echo "commands:            $commands"
echo "best wall time:      ${best} s: $(millions_per_second "$best") million commands per second"
echo "best CPU time:       ${best_cpu} s: $(millions_per_second "$best_cpu") million commands per CPU second"
echo "peak RSS with -o:    $(peak_kb_of "$work/time.txt") kB ($(seconds_of "$work/time.txt") s)"
echo "re-recorded log:     $recorded bytes, move_count $move_count, $same"
echo "game:                $(awk '$1 == "score" || $1 == "lines" || $1 == "back_to_back" { printf "%s %s  ", $1, $2 }' "$work/report.txt")"
if [ "$recorded" -ne "$commands" ] || [ "$move_count" != "$commands" ] || [ "$same" != "equals the input" ]; then
  echo "replay_bench: the re-recorded log does not match the input" >&2
  exit 1
fi
