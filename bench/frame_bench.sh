#!/usr/bin/env bash
# Frame-cost benchmark: the game against the floor.
#
# Runs, in one private Xvfb server (screen 1920x1080x24), two programs side by side:
#   bare    bench/bare_present.cpp: the game's window and renderer (SDL_CreateRenderer(window,
#           -1, 0)), and nothing but clear + present (+ the event pump) back to back;
#   game    the real game with -fps=2000 (frame delay 0: frames back to back), replaying a
#           generated move log that keeps the playfield well filled (bench/fill_log.cpp), so
#           every frame draws the full playfield, the walls, the panel with its rainbow title,
#           the caption and the square;
# at 1280 x 720 and with -fullscreen (1920 x 1080), alternating the programs over several
# rounds (odd rounds bare first, even rounds game first), and prints medians over the rounds.
#
# How the frames are counted:
#   bare    counts its own frames for a fixed time (steady clock) and prints the rate.
#   game    by the replay itself. Each game frame reads exactly one byte of imovelog.txt; the
#           game prints "block_size==..." just before its first frame and "End of file
#           reached." in the frame after the last byte. A log of N bytes therefore gives
#           fps = N / (arrival of "End of file reached." - arrival of "block_size=="): the N
#           full frames in between (the frame that prints the message is not counted, an
#           error below 1 / N; the lines arrive through a pipe, a few ms late at worst). The
#           log is sized from a calibration run so that a run lasts about as long as the bare
#           program's. Each run is checked: omovelog.txt must come back with exactly N bytes
#           (every replayed byte took effect: the replay ran as generated and no stray key
#           got in), and the game must not have reported a block in the way.
# CPU per frame: user + system time of all the program's threads (the GL driver renders in
#   worker threads) over the same frames, divided by their number; and the X server's CPU
#   time over the same frames (it receives every presented picture). The bare program
#   measures both itself (getrusage, /proc/PID/stat of the server); the game's are read from
#   /proc/PID/stat as each of the two lines arrives (10 ms clock ticks).
# Start-up: bench/present_probe.cpp is preloaded into both programs (LD_PRELOAD). It passes
#   every SDL_RenderPresent straight on and records the wall time from the shell's launch of
#   the program to the return of its first SDL_RenderPresent (for the game: the first frame
#   of its title screen).
# Peak memory: VmHWM (peak resident set) from /proc/PID/status; the bare program reads its
#   own just before it ends, the game's is read after "End of file reached.", just before Esc.
#
# Usage: bench/frame_bench.sh            (from anywhere; installs and builds what it needs)
# Environment: BENCH_ROUNDS (5), BENCH_SECONDS (5), BENCH_SIZES ("window fullscreen"). The
#   build is CMake's preset "bench" (build-bench/ in the project root).
set -euo pipefail

# shellcheck source=bench/bench_common.sh
source "$(dirname "$0")/bench_common.sh"
rounds=${BENCH_ROUNDS:-5}
seconds=${BENCH_SECONDS:-5}
sizes=${BENCH_SIZES:-"window fullscreen"}

build_everything
start_xvfb

size_flag() { if [ "$1" = fullscreen ]; then echo -fullscreen; fi; }
size_name() { if [ "$1" = fullscreen ]; then echo 1920x1080; else echo 1280x720; fi; }

# Each run sets: fps, cpu (program CPU ms per frame), xcpu (X server CPU ms per frame),
# first_ms (launch to first present), hwm_kb (peak resident set).

run_bare() {
  local line
  rm -f "$work/probe.log"
  # shellcheck disable=SC2046
  line=$(BENCH_XSERVER_PID=$xvfb_pid PRESENT_PROBE_LOG="$work/probe.log" PRESENT_PROBE_LAUNCH_US=$(now_us) \
    LD_PRELOAD="$probe" "$build/bare_present" $(size_flag "$1") -seconds="$seconds")
  field() { grep -oE "(^| )$1=[0-9.]+" <<<"$line" | head -n 1 | sed 's/.*=//'; }
  fps=$(field fps)
  cpu=$(field cpu_ms_per_frame)
  xcpu=$(field xserver_cpu_ms_per_frame)
  hwm_kb=$(field vmhwm_kb)
  gl_name=$(sed -n 's/.* gl=//p' <<<"$line")
  first_ms=$(sed -n 's/^first_present_ms=//p' "$work/probe.log")
}

# The game replaying the first $2 bytes of $work/fill.log.
run_game() {
  local bytes=$2 written
  head -c "$bytes" "$work/fill.log" >"$work/run/imovelog.txt"
  # shellcheck disable=SC2046
  start_game -fps=2000 $(size_flag "$1")
  wait_for_line "End of file reached." $((30 * seconds + 60))
  hwm_kb=$(awk '/^VmHWM:/ {print $2}' "/proc/$game_pid/status")
  end_game
  read -r fps cpu xcpu < <(awk -v n="$bytes" -v a="$(stamp_of " block_size==" 1)" \
    -v b="$(stamp_of " End of file reached." 1)" -v ca="$(stamp_of " block_size==" 2)" \
    -v cb="$(stamp_of " End of file reached." 2)" -v xa="$(stamp_of " block_size==" 3)" \
    -v xb="$(stamp_of " End of file reached." 3)" \
    'BEGIN {printf "%.1f %.3f %.3f\n", n / (b - a), (cb - ca) / n, (xb - xa) / n}')
  first_ms=$(sed -n 's/^first_present_ms=//p' "$work/probe.log")
  written=$(stat -c %s "$work/run/omovelog.txt")
  if [ "$written" -ne "$bytes" ] || grep -q "Block in Way" "$work/game.out"; then
    echo "frame_bench: the replay did not run as generated ($written of $bytes bytes took effect)" >&2
    exit 1
  fi
}

echo "Morvat Quob frame benchmark: $rounds rounds, about $seconds s per program per size, display $DISPLAY"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
  "load average at start $(cut -d' ' -f1-3 /proc/loadavg)"

# Calibration: one short game run per size gives the log length for about $seconds s.
calibration_bytes=1500
"$build/fill_log" "$calibration_bytes" "$work/fill.log" >/dev/null
declare -A bytes_for
largest=0
for size in $sizes; do
  run_game "$size" "$calibration_bytes"
  bytes_for[$size]=$(awk -v f="$fps" -v s="$seconds" 'BEGIN {printf "%d", f * s}')
  [ "${bytes_for[$size]}" -gt "$largest" ] && largest=${bytes_for[$size]}
done
"$build/fill_log" "$largest" "$work/fill.log" | sed 's/^fill_log: /game log: /'

declare -A results # "$size $program" -> lines "fps cpu xcpu first_ms hwm_kb"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order="bare game"; else order="game bare"; fi
  for size in $sizes; do
    for program in $order; do
      if [ "$program" = bare ]; then
        run_bare "$size"
      else
        run_game "$size" "${bytes_for[$size]}"
      fi
      results["$size $program"]+="$fps $cpu $xcpu $first_ms $hwm_kb"$'\n'
      printf '  round %d %-9s %-4s %7s fps  CPU/frame %6s ms + X server %6s ms  first present %6s ms  peak RSS %6d kB\n' \
        "$round" "$(size_name "$size")" "$program" "$fps" "$cpu" "$xcpu" "$first_ms" "$hwm_kb"
    done
  done
done

# Median and range of column $1 of the lines on standard input.
median() {
  sort -g -k"$1","$1" | awk -v c="$1" '{v[NR] = $c} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() {
  sort -g -k"$1","$1" | awk -v c="$1" 'NR == 1 {lo = $c} {hi = $c} END {print lo ".." hi}'
}

echo
echo "renderer: $gl_name"
echo "game log per run: $(for size in $sizes; do printf '%s %s bytes  ' "$(size_name "$size")" "${bytes_for[$size]}"; done)"
echo "medians over $rounds rounds; CPU ms per frame: the program's threads + the X server's"
printf '%-10s %-13s %8s %-15s %9s %9s %9s %10s %8s\n' size program fps "(range)" "CPU ms" "+X ms" "=total" \
  "1st pres." "peak RSS"
for size in $sizes; do
  declare -A m=()
  for program in bare game; do
    data=${results["$size $program"]%$'\n'}
    for column in 1 2 3 4 5; do m[$program$column]=$(median "$column" <<<"$data"); done
    name=bare_present
    [ "$program" = game ] && name=morvat-quob
    printf '%-10s %-13s %8.1f %-15s %9.3f %9.3f %9s %7.0f ms %5.1f MB\n' "$(size_name "$size")" "$name" \
      "${m[${program}1]}" "($(range 1 <<<"$data"))" "${m[${program}2]}" "${m[${program}3]}" \
      "$(awk -v a="${m[${program}2]}" -v b="${m[${program}3]}" 'BEGIN {printf "%.3f", a + b}')" \
      "${m[${program}4]}" "$(awk -v k="${m[${program}5]}" 'BEGIN {print k / 1024}')"
  done
  awk -v size="$(size_name "$size")" -v gf="${m[game1]}" -v bf="${m[bare1]}" -v gc="${m[game2]}" \
    -v bc="${m[bare2]}" -v gx="${m[game3]}" -v bx="${m[bare3]}" 'BEGIN {
      printf "%-10s %-13s %8.3f %-15s %9.2f %9.2f %9.2f   (game / bare)\n", size, "ratio", gf / bf, "",
        gc / bc, gx / bx, (gc + gx) / (bc + bx) }'
done
