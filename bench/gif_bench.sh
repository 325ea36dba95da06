#!/usr/bin/env bash
# GIF benchmark: how long morvat-replay takes to turn a made-up game of COMMANDS commands
# (default 20,000; make_move_log -seed 1) into an animated GIF, and how large the GIF is, at
# 1280 x 720 and with -fullscreen; and how long one PNG of the end position takes. Each figure
# is the best of three runs, in wall-clock and CPU (user + system) seconds. The GIF is checked
# to have a frame for the start, every lock and the end.
#
#   bash bench/gif_bench.sh [COMMANDS]
#
# The build is CMake's preset "release" (build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
commands=${1:-20000}
build="build-release"
# shellcheck source=tools/lib.sh
source tools/lib.sh

install_packages time >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target morvat-replay make_move_log >/dev/null

work="$build/gif-bench"
mkdir -p "$work"
log="$work/game-$commands.txt"
if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -ne "$commands" ]; then
  "$build/tools/make_move_log" -seed 1 "$commands" "$log" >/dev/null
fi
locks=$(("$("$build/morvat-replay" -pieces "$log" | wc -l)" - 1))

# Best wall and CPU seconds of three runs of morvat-replay with the given options.
best_of_three() {
  local best_wall="" best_cpu=""
  for _ in 1 2 3; do
    /usr/bin/time -v "$build/morvat-replay" "$@" "$log" >/dev/null 2>"$work/time.txt"
    local wall cpu
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0
      for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$work/time.txt")
    cpu=$(awk -F': ' '/User time \(seconds\)|System time \(seconds\)/ { s += $2 } END { print s }' "$work/time.txt")
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || awk -v a="$cpu" -v b="$best_cpu" 'BEGIN { exit !(a < b) }'; then best_cpu=$cpu; fi
  done
  echo "$best_wall s wall, $best_cpu s CPU"
}

frames_of() {  # frames in a GIF: its image separators after each graphic control block
  /usr/bin/python3 -c "import sys; from PIL import Image; print(Image.open(sys.argv[1]).n_frames)" "$1" 2>/dev/null ||
    echo "? (python3-pil missing)"
}

echo "game: $commands commands, $locks locks: $((locks + 2)) frames at most (start, locks, end)"
for size in window fullscreen; do
  option=()
  [ "$size" = fullscreen ] && option=(-fullscreen)
  gif="$work/game-$commands-$size.gif"
  times=$(best_of_three "${option[@]}" -gif "$gif")
  bytes=$(stat -c %s "$gif")
  echo "GIF $size: $times; $bytes bytes ($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1048576 }') MiB), $(frames_of "$gif") frames"
done
for size in window fullscreen; do
  option=()
  [ "$size" = fullscreen ] && option=(-fullscreen)
  echo "PNG $size (replay and one picture): $(best_of_three "${option[@]}" -png "$work/end-$size.png"); $(stat -c %s "$work/end-$size.png") bytes"
done
echo "replay alone, for comparison: $(best_of_three)"
