#!/usr/bin/env bash
# Replay benchmark: how much morvat-replay does for each command of a long move log, each figure
# beside the floor (reading the log and counting its bytes, bench/count_bytes.cpp) and beside
# the same figure of the older tree (bench/baseline.sh), in one run.
#
# 1. Instructions a command, by callgrind (whose counts a busy machine does not change): the
#    difference of two runs over the first 500,000 and 1,500,000 bytes of three made-up games,
#    divided by the 1,000,000 bytes between them, so that the start-up drops out. An ordinary
#    game (make_move_log -seed 1), a lock-heavy one that keeps the playfield about 40 % full
#    (bench/fill_log.cpp), and one where every byte locks (S alone: once the stack is at the
#    top, every block locks where it spawns). The aims are 60, 100 and 200.
# 2. CPU seconds (user + system) of a whole replay of the ordinary game of COMMANDS commands
#    (default 20,000,000: more than the 16,777,216 of the move log's first page), best of three.
# 3. The peak resident memory of that replay, without -o and with it; the log it re-records
#    with -o must equal the input byte for byte. (bench/memory_bench.sh has a 2 GB log.)
#
#   bash bench/replay_bench.sh [COMMANDS]
#
# The builds are CMake's presets "release" (build-release/) and "bench" (build-bench/, for
# fill_log and count_bytes); BENCH_JOBS sets their parallel jobs. The generated logs are kept
# in build-release/replay-bench/ and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
commands=${1:-20000000}
jobs=${BENCH_JOBS:-$(nproc)}
build="build-release"
# shellcheck source=tools/lib.sh
source tools/lib.sh
# shellcheck source=bench/baseline.sh
source bench/baseline.sh

install_packages time valgrind >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target morvat-replay make_move_log >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target fill_log count_bytes >/dev/null
build_baseline morvat-replay
replay="$build/morvat-replay"
floor=build-bench/count_bytes

work="$build/replay-bench"
mkdir -p "$work"
log="$work/game-$commands.txt"
if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -ne "$commands" ]; then
  echo "generating $commands commands (make_move_log -seed 1)..."
  "$build/tools/make_move_log" -seed 1 "$commands" "$log" >/dev/null
fi
[ -f "$work/fill.txt" ] || build-bench/fill_log 1500000 "$work/fill.txt" >/dev/null
[ -f "$work/all-s.txt" ] || head -c 1500000 /dev/zero | tr '\0' S >"$work/all-s.txt"

echo "morvat-replay, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "$baseline_dir" ] && echo "before: the tree at $baseline_commit ($baseline_dir)"

# ---------------------------------------------------------------- instructions a command

# Instructions of one run of PROGRAM (and its arguments) over the first BYTES bytes of LOG.
instructions_of() {
  local bytes=$1 log=$2
  shift 2
  head -c "$bytes" "$log" >"$work/prefix.txt"
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" "$work/prefix.txt" \
    >/dev/null 2>"$work/valgrind.txt"
  awk '/^summary:/ { print $2 }' "$work/callgrind.out"
}

# Instructions a byte between the first 500,000 and 1,500,000 of LOG.
per_byte() {
  local log=$1 first second
  shift
  first=$(instructions_of 500000 "$log" "$@")
  second=$(instructions_of 1500000 "$log" "$@")
  awk -v a="$first" -v b="$second" 'BEGIN { printf "%.1f", (b - a) / 1000000 }'
}

echo
echo "instructions a command (callgrind, the 1,000,000 bytes after the first 500,000):"
printf '  %-18s %8s %8s %8s %6s\n' game floor before now aim
while read -r name file aim; do
  old="-"
  [ -n "$baseline_dir" ] && old=$(per_byte "$file" "$baseline_dir/morvat-replay")
  printf '  %-18s %8s %8s %8s %6s\n' "$name" "$(per_byte "$file" "$floor")" "$old" "$(per_byte "$file" "$replay")" "$aim"
done <<EOF
ordinary $log 60
lock-heavy $work/fill.txt 100
every-byte-locks $work/all-s.txt 200
EOF

# ---------------------------------------------------------------- CPU seconds and memory

# "CPU_SECONDS PEAK_KB" of one run of the command given, from /usr/bin/time -v.
measure() {
  /usr/bin/time -v "$@" >"$work/report.txt" 2>"$work/time.txt"
  awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 }
    /Maximum resident set size/ { kb = $2 } END { printf "%.2f %d\n", s, kb }' "$work/time.txt"
}

# "BEST_CPU_SECONDS PEAK_KB" of three runs.
best_of_three() {
  local best="" kb="" cpu peak
  for _ in 1 2 3; do
    read -r cpu peak < <(measure "$@")
    if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; fi
    kb=$peak
  done
  echo "$best $kb"
}

millions_per_second() { awk -v n="$commands" -v s="$1" 'BEGIN { printf "%.1f", (s > 0 ? n / s / 1e6 : 0) }'; }

echo
echo "a whole replay of $commands commands (best CPU seconds of three; peak resident memory):"
read -r floor_cpu floor_kb < <(best_of_three "$floor" "$log")
printf '  %-30s %6s s (%s million bytes/s), %7d kB\n' "floor (reading and counting)" "$floor_cpu" \
  "$(millions_per_second "$floor_cpu")" "$floor_kb"
if [ -n "$baseline_dir" ]; then
  read -r old_cpu old_kb < <(best_of_three "$baseline_dir/morvat-replay" "$log")
  printf '  %-30s %6s s (%s million commands/s), %7d kB\n' "before" "$old_cpu" "$(millions_per_second "$old_cpu")" "$old_kb"
fi
read -r cpu kb < <(best_of_three "$replay" "$log")
printf '  %-30s %6s s (%s million commands/s), %7d kB\n' "now" "$cpu" "$(millions_per_second "$cpu")" "$kb"
if [ -n "$baseline_dir" ]; then
  read -r old_o_cpu old_o_kb < <(measure "$baseline_dir/morvat-replay" -o "$work/recorded-before.txt" "$log")
  printf '  %-30s %6s s, %7d kB\n' "before, with -o" "$old_o_cpu" "$old_o_kb"
fi
read -r o_cpu o_kb < <(measure "$replay" -o "$work/recorded.txt" "$log")
printf '  %-30s %6s s, %7d kB\n' "now, with -o" "$o_cpu" "$o_kb"

move_count=$(awk '$1 == "move_count" { print $2 }' "$work/report.txt")
echo
echo "game: $(awk '$1 == "score" || $1 == "lines" || $1 == "back_to_back" { printf "%s %s  ", $1, $2 }' "$work/report.txt")"
if ! cmp -s "$log" "$work/recorded.txt" || [ "$move_count" != "$commands" ]; then
  echo "replay_bench: the re-recorded log does not match the input" >&2
  exit 1
fi
echo "the log re-recorded with -o equals the input ($commands bytes)"
