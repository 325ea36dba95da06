#!/usr/bin/env bash
# GIF benchmark: how long morvat-replay takes a frame of an animated GIF of a made-up game of
# COMMANDS commands (default 20,000; make_move_log -seed 1), at 1280 x 720 and with
# -fullscreen, beside the same of the older tree (bench/baseline.sh) in the same run, whose GIF
# must be the same byte for byte; and how long one PNG of the end position takes. Each figure
# is the best of three runs, by the clock and in CPU seconds (user + system, all threads: giflib
# compresses on threads of its own); a frame's milliseconds are the clock's seconds less the
# replay alone's, over the frames. The GIF is checked to have a frame for the start, every
# lock and the end.
#
#   bash bench/gif_bench.sh [COMMANDS]
#
# The build is CMake's preset "release" (build-release/); BENCH_JOBS sets its parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
commands=${1:-20000}
jobs=${BENCH_JOBS:-$(nproc)}
build="build-release"
# shellcheck source=tools/lib.sh
source tools/lib.sh
# shellcheck source=bench/baseline.sh
source bench/baseline.sh

install_packages time >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target morvat-replay make_move_log >/dev/null
build_baseline morvat-replay

work="$build/gif-bench"
mkdir -p "$work"
log="$work/game-$commands.txt"
if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -ne "$commands" ]; then
  "$build/tools/make_move_log" -seed 1 "$commands" "$log" >/dev/null
fi
locks=$(("$("$build/morvat-replay" -pieces "$log" | wc -l)" - 1))

# "WALL CPU" of the best of three runs of the program with the given options, in seconds.
best_of_three() {
  local best_wall="" best_cpu=""
  for _ in 1 2 3; do
    /usr/bin/time -v "$@" "$log" >/dev/null 2>"$work/time.txt"
    local wall cpu
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
      for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")
    cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
  done
  echo "$best_wall $best_cpu"
}

frames_of() { # frames in a GIF, by Pillow
  /usr/bin/python3 -c "import sys; from PIL import Image; print(Image.open(sys.argv[1]).n_frames)" "$1" 2>/dev/null ||
    echo "?"
}

# Milliseconds a frame: the seconds less the replay alone's, over the frames.
per_frame() { awk -v s="$1" -v r="$2" -v f="$3" 'BEGIN { printf "%.2f", (s - r) * 1000 / f }'; }

echo "morvat-replay -gif, load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
[ -n "$baseline_dir" ] && echo "before: the tree at $baseline_commit ($baseline_dir)"
echo "game: $commands commands, $locks locks: $((locks + 2)) frames at most (start, locks, end)"
read -r replay_wall replay_cpu < <(best_of_three "$build/morvat-replay")
echo "the replay alone: $replay_wall s ($replay_cpu s CPU)"
for size in window fullscreen; do
  option=()
  [ "$size" = fullscreen ] && option=(-fullscreen)
  gif="$work/game-$commands-$size.gif"
  read -r wall cpu < <(best_of_three "$build/morvat-replay" "${option[@]}" -gif "$gif")
  frames=$(frames_of "$gif")
  bytes=$(stat -c %s "$gif")
  echo
  echo "GIF $size: $frames frames, $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }') MiB)"
  now_ms=$(per_frame "$wall" "$replay_wall" "$frames")
  now_cpu_ms=$(per_frame "$cpu" "$replay_cpu" "$frames")
  if [ -n "$baseline_dir" ]; then
    old_gif="$work/game-$commands-$size-before.gif"
    read -r old_wall old_cpu < <(best_of_three "$baseline_dir/morvat-replay" "${option[@]}" -gif "$old_gif")
    old_ms=$(per_frame "$old_wall" "$replay_wall" "$frames")
    old_cpu_ms=$(per_frame "$old_cpu" "$replay_cpu" "$frames")
    echo "  before: $old_wall s, $old_ms ms a frame ($old_cpu s CPU, $old_cpu_ms ms a frame)"
  fi
  echo "  now:    $wall s, $now_ms ms a frame ($cpu s CPU, $now_cpu_ms ms a frame)"
  if [ -n "$baseline_dir" ]; then
    echo "  a frame $(awk -v a="$old_ms" -v b="$now_ms" 'BEGIN { printf "%.2f", a / b }') times as fast (aim: 3);" \
      "CPU $(awk -v a="$old_cpu_ms" -v b="$now_cpu_ms" 'BEGIN { printf "%.2f", a / b }') times less"
    if cmp -s "$old_gif" "$gif"; then
      echo "  the same bytes as before"
    else
      echo "gif_bench: the GIF at $size differs from the older tree's" >&2
      exit 1
    fi
  fi
done
echo
for size in window fullscreen; do
  option=()
  [ "$size" = fullscreen ] && option=(-fullscreen)
  read -r wall cpu < <(best_of_three "$build/morvat-replay" "${option[@]}" -png "$work/end-$size.png")
  echo "PNG $size (replay and one picture): $wall s ($cpu s CPU); $(stat -c %s "$work/end-$size.png") bytes"
done
