#!/usr/bin/env bash
# Where a game frame's CPU goes: the game's own code, SDL, the GL driver (Mesa llvmpipe) and
# the X11 client libraries, measured two ways on the game's loop only (the title screen and
# start-up are left out), at 1280 x 720 with -fps=2000 and the well-filled replay of
# bench/fill_log.cpp:
#   time           perf record (cpu-clock samples, 4000 a second, DWARF call chains) on the
#                  game from "block_size==" (just before its first frame) to "End of file
#                  reached.", split by bench/perf_split.awk;
#   instructions   valgrind --tool=callgrind with instrumentation switched on and off at the
#                  same two lines (callgrind_control), split by bench/callgrind_split.awk,
#                  and divided by the frames run (calls of run_game_frame); beside it the
#                  bare program's instructions per frame, from two runs of -frames=K that
#                  differ only in K (start-up and shutdown cancel out).
# Instruction counts do not depend on the machine's load; the sampled times do, a little.
# Library calls (C library, libm, kernel) count for the code that made them.
#
# Usage: bench/frame_profile.sh
# Environment: BENCH_PERF_FRAMES (3000; 0 skips), BENCH_CALLGRIND_FRAMES (100; each takes about a
#   second under valgrind; 0 skips), BENCH_SIZE (window | fullscreen).
set -euo pipefail

# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/bench_common.sh"
perf_frames=${BENCH_PERF_FRAMES:-3000}
callgrind_frames=${BENCH_CALLGRIND_FRAMES:-100}
size_flag=""
size_name=1280x720
if [ "${BENCH_SIZE:-window}" = fullscreen ]; then
  size_flag=-fullscreen
  size_name=1920x1080
fi

build_everything
start_xvfb
echo "Morvat Quob frame profile, $size_name, display $DISPLAY, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# ---------------------------------------------------------------- time: perf

# Installs a Debian package when its command is missing (through sudo when not root).
install_for() {
  command -v "$1" >/dev/null || install_packages "$2" >/dev/null
}

if [ "$perf_frames" -eq 0 ]; then
  :
elif install_for perf linux-perf && perf stat -e cpu-clock true >/dev/null 2>&1; then
  "$build/fill_log" "$perf_frames" "$work/run/imovelog.txt" >/dev/null
  start_game -fps=2000 $size_flag
  wait_for_line " block_size==" 120
  perf record -q -e cpu-clock -F 4000 --call-graph dwarf,16384 -o "$work/perf.data" -p "$game_pid" \
    >/dev/null 2>&1 &
  perf_pid=$!
  wait_for_line "End of file reached." 600
  kill -INT "$perf_pid"
  wait "$perf_pid" || true
  end_game
  echo
  echo "CPU time of the game's frames by perf samples ($perf_frames frames, all the game's threads):"
  perf script -i "$work/perf.data" -F comm,tid,ip,sym,dso 2>/dev/null | awk -f "$root/bench/perf_split.awk"
else
  echo "perf is not usable here: the time split is skipped"
fi

# ---------------------------------------------------------------- instructions: callgrind

if [ "$callgrind_frames" -gt 0 ]; then
  install_for valgrind valgrind
  "$build/fill_log" "$callgrind_frames" "$work/run/imovelog.txt" >/dev/null
  game_wrapper="valgrind --tool=callgrind --instr-atstart=no --log-file=$work/valgrind.%p.log --callgrind-out-file=$work/game.%p.callgrind"
  start_game -fps=2000 $size_flag
  game_wrapper=""
  wait_for_line " block_size==" 300
  callgrind_control -i on "$game_pid" >/dev/null 2>&1
  wait_for_line "End of file reached." $((30 * callgrind_frames + 300))
  callgrind_control -i off "$game_pid" >/dev/null 2>&1
  profiled_pid=$game_pid
  end_game
  echo
  echo "Instructions of the game's frames by callgrind (all the game's threads):"
  awk -f "$root/bench/callgrind_split.awk" "$work/game.$profiled_pid.callgrind" >"$work/game.split"
  frames=$(awk '/^frames/ {print $2}' "$work/game.split")
  game_ir=$(awk '/^total/ {print $2}' "$work/game.split")
  echo "  $frames frames, $(awk -v t="$game_ir" -v f="$frames" 'BEGIN {printf "%.0f", t / f}') instructions per frame"
  grep -v -E '^(frames|total)' "$work/game.split"

  # The bare program: the difference of two runs gives the instructions of the extra frames.
  bare_ir() {
    valgrind --tool=callgrind --callgrind-out-file="$work/bare.callgrind" \
      "$build/bare_present" $size_flag -frames="$1" >/dev/null 2>&1
    awk '/^summary:/ {print $2}' "$work/bare.callgrind"
  }
  short=$((callgrind_frames / 5))
  bare_short=$(bare_ir "$short")
  bare_long=$(bare_ir "$callgrind_frames")
  bare_per_frame=$(awk -v a="$bare_short" -v b="$bare_long" -v n=$((callgrind_frames - short)) \
    'BEGIN {printf "%.0f", (b - a) / n}')
  echo "  bare_present: $bare_per_frame instructions per frame; game / bare:" \
    "$(awk -v t="$game_ir" -v f="$frames" -v b="$bare_per_frame" 'BEGIN {printf "%.2f", t / f / b}')"
fi
