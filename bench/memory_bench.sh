#!/usr/bin/env bash
# Memory benchmark: the peak resident memory (VmHWM) of the programs, each figure beside its
# floor and beside the same figure of the older tree (bench/baseline.sh), in one run.
#
# 1. morvat-replay on a log of BENCH_LOG_MB megabytes (default 2000): without -o, which needs
#    no more than a short log (aim: 16 MB), and with -o, which streams the log it records to its
#    file. The log is the made-up game of 100,000,000 commands below, over and over (a game goes
#    on from where the one before ended, so every copy after the first fills the playfield and
#    locks at nearly every byte).
# 2. morvat-view, once its window shows a made-up game of 100,000,000 bytes (make_move_log
#    -seed 1), beside the viewer of a 1,000-byte log: what it holds for the log (aim: 1.25 times
#    the log and 40 MB).
# 3. The game's window replaying a well-filled game at 60 frames a second, beside
#    bench/bare_present.cpp (the same window and renderer, clearing and presenting) and
#    bare_present -draw (one thing of each kind the game draws, which makes the GL driver
#    compile its shaders): where the memory goes, by /proc/PID/smaps (the LLVM library's
#    pages, the heap, other memory of the program's own, other files).
# 1 runs without a display; 2 and 3 in a private Xvfb (1920x1080x24).
#
#   bash bench/memory_bench.sh
#
# The builds are CMake's presets "release" (build-release/) and "bench" (build-bench/);
# BENCH_JOBS sets their parallel jobs. The generated logs are kept in build-release/memory-bench/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=${BENCH_JOBS:-$(nproc)}
log_mb=${BENCH_LOG_MB:-2000}
build="$root/build-release"
# shellcheck source=tools/lib.sh
source tools/lib.sh
# shellcheck source=bench/baseline.sh
source bench/baseline.sh

install_packages time xvfb xdotool >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target morvat-replay morvat-view morvat-quob make_move_log >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$jobs" --target bare_present fill_log >/dev/null
build_baseline morvat-replay morvat-view morvat-quob

data="$build/memory-bench"
mkdir -p "$data"
work=$(mktemp -d /tmp/morvat-memory-bench.XXXXXX)
xvfb_pid=""
run_pid=""
cleanup() {
  if [ -n "$run_pid" ]; then kill "$run_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

game_log="$data/game-100000000.txt"
if [ ! -f "$game_log" ]; then
  echo "generating 100,000,000 commands (make_move_log -seed 1, about a minute)..."
  "$build/tools/make_move_log" -seed 1 100000000 "$game_log" >/dev/null
fi
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f MB", kb * 1024 / 1e6 }'; }

echo "memory, load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ -n "$baseline_dir" ] && echo "before: the tree at $baseline_commit ($baseline_dir)"

# ---------------------------------------------------------------- 1. morvat-replay

long_log="$data/log-$log_mb-mb.txt"
if [ ! -f "$long_log" ] || [ "$(stat -c %s "$long_log")" -ne $((log_mb * 1000000)) ]; then
  echo "writing a log of $log_mb MB..."
  for _ in $(seq $(((log_mb + 99) / 100))); do cat "$game_log"; done | head -c $((log_mb * 1000000)) >"$long_log" || true
fi

# "PEAK_KB CPU_SECONDS" of one run of the command given.
peak_of() {
  /usr/bin/time -v "$@" >"$work/report.txt" 2>"$work/time.txt" || true
  awk -F': ' '/Maximum resident set size/ { kb = $2 }
    /User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { printf "%d %.1f\n", kb, s }' "$work/time.txt"
}

echo
echo "morvat-replay on a log of $log_mb MB (peak resident memory; aim without -o: 16 MB):"
if [ -n "$baseline_dir" ]; then
  read -r kb cpu < <(peak_of "$baseline_dir/morvat-replay" "$long_log")
  echo "  before, without -o: $(mb "$kb") ($cpu s CPU)"
fi
read -r kb cpu < <(peak_of "$build/morvat-replay" "$long_log")
echo "  now, without -o:    $(mb "$kb") ($cpu s CPU)"
read -r kb cpu < <(peak_of "$build/morvat-replay" -o "$work/recorded.txt" "$long_log")
echo "  now, with -o:       $(mb "$kb") ($cpu s CPU), $(stat -c %s "$work/recorded.txt") bytes recorded"
rm -f "$work/recorded.txt"

# ---------------------------------------------------------------- 2. morvat-view

start_private_xvfb 1920x1080x24 "$work/xvfb.log" || exit 1
export SDL_VIDEODRIVER=x11
mkdir -p "$work/run"
ln -s "$root/font" "$work/run/font"

# Waits until the program started ($run_pid) shows a window of the name given; prints the
# window, or fails with what the program said when it ends first.
wait_for_window() {
  local found=""
  until found=$(xdotool search --all --pid "$run_pid" --name "$1" 2>/dev/null | head -n 1) && [ -n "$found" ]; do
    if ! kill -0 "$run_pid" 2>/dev/null; then
      echo "memory_bench: the program ended before its window showed: $(cat "$work"/*.out)" >&2
      exit 1
    fi
    sleep 0.05
  done
  echo "$found"
}

# Peak resident kB of the viewer given once its window shows the log given and its memory has
# stopped growing.
viewer_peak() {
  local viewer=$1 log=$2 last=-1 now=0 still=0
  (cd "$work/run" && exec "$viewer" "$log" >"$work/viewer.out" 2>&1) &
  run_pid=$!
  wait_for_window "replay viewer" >/dev/null
  while [ "$still" -lt 10 ]; do # a second without growth
    now=$(awk '/^VmHWM:/ { print $2 }' "/proc/$run_pid/status")
    if [ "$now" = "$last" ]; then still=$((still + 1)); else still=0; fi
    last=$now
    sleep 0.1
  done
  kill "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
  echo "$now"
}

head -c 1000 "$game_log" >"$data/game-1000.txt"
echo
echo "morvat-view of a game of 100,000,000 bytes (peak resident memory, over the viewer of 1,000 bytes;"
echo "aim: 1.25 times the log and 40 MB, $(awk 'BEGIN { printf "%.0f MB", 1.25 * 100 + 40 }')):"
for which in before now; do
  viewer="$build/morvat-view"
  if [ "$which" = before ]; then
    [ -n "$baseline_dir" ] || continue
    viewer="$baseline_dir/morvat-view"
  fi
  short=$(viewer_peak "$viewer" "$data/game-1000.txt")
  long=$(viewer_peak "$viewer" "$game_log")
  printf '  %-7s %s, over the short log %s (%s the log)\n' "$which:" "$(mb "$long")" "$(mb $((long - short)))" \
    "$(awk -v kb=$((long - short)) 'BEGIN { printf "%.2f times", kb * 1024 / 1e8 }')"
done

# ---------------------------------------------------------------- 3. the game's window

"$root/build-bench/fill_log" 3000 "$work/run/imovelog.txt" >/dev/null

# "TOTAL LLVM HEAP ANONYMOUS FILES" resident kB of a process by its smaps.
split_of() {
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = $6 }
    /^Rss:/ { total += $2
      if (name ~ /libLLVM/) llvm += $2; else if (name == "[heap]") heap += $2
      else if (name !~ /^\//) anonymous += $2; else files += $2 }
    END { printf "%d %d %d %d %d\n", total, llvm, heap, anonymous, files }' "/proc/$1/smaps"
}

# "HWM TOTAL LLVM HEAP ANONYMOUS FILES" of the game given, replaying the well-filled game at
# 60 frames a second (50 s for 3,000 bytes) to its end.
game_peak() {
  local game=$1 hwm split window
  rm -f "$work/run/omovelog.txt"
  (cd "$work/run" && exec stdbuf -oL "$game" -fps=2000 >"$work/game.out" 2>&1) &
  run_pid=$!
  window=$(wait_for_window '^SDL Morvat Quob$')
  # Return (released) leaves the title screen; pressed again until the game says it started,
  # since a key sent while the window is still being shown can be lost.
  until grep -q "block_size==" "$work/game.out"; do
    kill -0 "$run_pid" 2>/dev/null || { echo "memory_bench: the game ended early: $(cat "$work/game.out")" >&2; exit 1; }
    xdotool windowfocus --sync "$window" key Return 2>/dev/null || true
    sleep 0.2
  done
  until grep -q "End of file reached." "$work/game.out"; do
    kill -0 "$run_pid" 2>/dev/null || { echo "memory_bench: the game ended early: $(cat "$work/game.out")" >&2; exit 1; }
    sleep 0.05
  done
  hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$run_pid/status")
  split=$(split_of "$run_pid")
  xdotool windowfocus --sync "$window" key Escape
  wait "$run_pid" || true
  run_pid=""
  echo "$hwm $split"
}

bare_peak() {
  local line
  line=$("$root/build-bench/bare_present" "$@" -seconds=3)
  echo "$(grep -oE 'vmhwm_kb=[0-9]+' <<<"$line" | cut -d= -f2)" \
    "$(grep -oE '(resident|llvm|heap|anonymous|files)_kb=[0-9]+' <<<"$line" | cut -d= -f2 | tr '\n' ' ')"
}

echo
echo "the game's window at 1280 x 720 (peak resident memory; resident at the end: the LLVM library,"
echo "the heap, other memory of its own, other files' pages; aim: the game 8 MB over the bare window):"
printf '  %-30s %9s %9s %9s %9s %9s %9s\n' program peak resident llvm heap own files
show() {
  local name=$1 hwm total llvm heap anonymous files
  read -r hwm total llvm heap anonymous files <<<"$2"
  printf '  %-30s %9s %9s %9s %9s %9s %9s\n' "$name" "$(mb "$hwm")" "$(mb "$total")" "$(mb "$llvm")" "$(mb "$heap")" \
    "$(mb "$anonymous")" "$(mb "$files")"
}
bare=$(bare_peak)
show "bare window" "$bare"
drawing=$(bare_peak -draw)
show "bare window drawing" "$drawing"
if [ -n "$baseline_dir" ]; then
  show "the game, before" "$(game_peak "$baseline_dir/morvat-quob")"
fi
game=$(game_peak "$build/morvat-quob")
show "the game, now" "$game"
read -r bare_hwm _ <<<"$bare"
read -r drawing_hwm _ <<<"$drawing"
read -r game_hwm _ <<<"$game"
echo "  the game over the bare window: $(mb $((game_hwm - bare_hwm))); over the bare window drawing:" \
  "$(mb $((game_hwm - drawing_hwm)))"
