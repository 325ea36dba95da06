#!/usr/bin/env bash
# CPU per frame of the replay viewer (morvat-view) beside the game's, in a private Xvfb
# (1920x1080x24), both at 1280 x 720 (the viewer's window is 1280 x 804: the game's picture
# and the bar under it).
#
# 1. Frames back to back (-fps=2000, frame delay 0), playing a made-up game (make_move_log
#    -seed 1) one byte a frame:
#    game    replays imovelog.txt of N bytes: N frames between "block_size==" (just before its
#            first frame) and "End of file reached." (the frame after the last byte).
#    viewer  -play: N frames from position 0 to "End of the log". Its start-up (reading,
#            indexing, window, font) has no line of its own just before the first frame, so it
#            runs twice, with N and 4 N bytes, and the difference of the two runs' CPU is 3 N
#            frames' worth.
#    CPU is user + system time of all the program's threads (the GL driver draws in worker
#    threads) from /proc/PID/stat, stamped as each line arrives; the X server's likewise.
# 2. At the default 60 frames a second for BENCH_SECONDS: the share of one core each program
#    takes: the game spins through the rest of every frame; the viewer sleeps through it.
# 3. Seeks in the window: the viewer with -timing on a made-up game of 1,000,000 bytes, End,
#    Left (back to the last lock) and Home, BENCH_ROUNDS times; from its -timing lines, each
#    seek's CPU time and its whole frame's work (keys, seek, picture, bar, present) against
#    the 16 ms a frame has at 60 frames a second.
#
# Usage: bench/view_bench.sh           (CMake preset "bench", in build-bench/)
# Environment: BENCH_FRAMES (N, 2000), BENCH_SECONDS (5), BENCH_ROUNDS (10).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/lib.sh
source "$root/tools/lib.sh"
build=$root/build-bench
frames=${BENCH_FRAMES:-2000}
seconds=${BENCH_SECONDS:-5}
rounds=${BENCH_ROUNDS:-10}

(cd "$root" && cmake --preset bench >/dev/null &&
  cmake --build --preset bench --target morvat-quob morvat-view make_move_log -j"$(nproc)" >/dev/null)
game="$build/morvat-quob"
viewer="$build/morvat-view"

work=$(mktemp -d /tmp/morvat-view-bench.XXXXXX)
xvfb_pid=""
run_pid=""
cleanup() {
  if [ -n "$run_pid" ]; then kill "$run_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_private_xvfb 1920x1080x24 "$work/xvfb.log" || exit 1
export SDL_VIDEODRIVER=x11
mkdir -p "$work/run"
ln -s "$root/font" "$work/run/font"

clock_ticks=$(getconf CLK_TCK)
cpu_ms_of() {
  local fields
  if read -r -a fields <"/proc/$1/stat" 2>/dev/null; then
    echo $(((fields[13] + fields[14]) * 1000 / clock_ticks))
  else
    echo -
  fi
}

# Runs a program in $work/run with its output stamped line by line into $work/out as
# "PROGRAM_CPU_MS XSERVER_CPU_MS LINE".
start_run() {
  rm -f "$work/out" "$work/run.pid"
  (cd "$work/run" && exec stdbuf -oL "$@" 2>&1) > >(
    pid=""
    while IFS= read -r line; do
      [ -z "$pid" ] && [ -s "$work/run.pid" ] && pid=$(cat "$work/run.pid")
      printf '%s %s %s\n' "$(cpu_ms_of "$pid")" "$(cpu_ms_of "$xvfb_pid")" "$line"
    done >"$work/out"
  ) &
  run_pid=$!
  echo "$run_pid" >"$work/run.pid"
}

wait_for_line() {
  local start=$SECONDS
  until grep -q -- "$1" "$work/out" 2>/dev/null; do
    kill -0 "$run_pid" 2>/dev/null || { echo "bench: $2 ended before \"$1\"" >&2; cat "$work/out" >&2; exit 1; }
    [ $((SECONDS - start)) -lt 120 ] || { echo "bench: no \"$1\" from $2" >&2; exit 1; }
    sleep 0.02
  done
}

stamp_of() { awk -v p="$1" -v c="$2" 'index($0, p) {print $c; exit}' "$work/out"; }

end_run() {
  kill "$run_pid" 2>/dev/null || true
  wait "$run_pid" 2>/dev/null || true
  run_pid=""
}

leave_title_screen() {
  local window
  window=$(xdotool search --sync --all --pid "$run_pid" --name '^SDL Morvat Quob$' | head -n 1)
  xdotool windowfocus --sync "$window" key Return
}

per_frame() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN {printf "%.2f", (b - a) / n}'; }

"$build/tools/make_move_log" -seed 1 "$frames" "$work/short.log" >/dev/null
"$build/tools/make_move_log" -seed 1 $((4 * frames)) "$work/long.log" >/dev/null

# 1. Frames back to back.
cp "$work/short.log" "$work/run/imovelog.txt"
start_run "$game" -fps=2000
leave_title_screen
wait_for_line "End of file reached." game
game_cpu=$(per_frame "$(stamp_of "block_size==" 1)" "$(stamp_of "End of file reached." 1)" "$frames")
game_x=$(per_frame "$(stamp_of "block_size==" 2)" "$(stamp_of "End of file reached." 2)" "$frames")
end_run
rm -f "$work/run/imovelog.txt"

viewer_run() {
  start_run "$viewer" -fps=2000 -play "$work/$1"
  wait_for_line "End of the log" viewer
  end_stamp_cpu=$(stamp_of "End of the log" 1)
  end_stamp_x=$(stamp_of "End of the log" 2)
  end_run
}
viewer_run short.log
short_cpu=$end_stamp_cpu
short_x=$end_stamp_x
viewer_run long.log
viewer_cpu=$(per_frame "$short_cpu" "$end_stamp_cpu" $((3 * frames)))
viewer_x=$(per_frame "$short_x" "$end_stamp_x" $((3 * frames)))

echo "CPU ms per frame, frames back to back (-fps=2000), one byte a frame:"
echo "  morvat-quob  program $game_cpu  X server $game_x   ($frames frames)"
echo "  morvat-view  program $viewer_cpu  X server $viewer_x   ($((3 * frames)) frames)"

# 2. At 60 frames a second: share of a core over BENCH_SECONDS.
share_over() {  # program CPU % over $seconds, from now
  local before after
  before=$(cpu_ms_of "$run_pid")
  sleep "$seconds"
  after=$(cpu_ms_of "$run_pid")
  awk -v a="$before" -v b="$after" -v s="$seconds" 'BEGIN {printf "%.0f %%", (b - a) / (s * 10)}'
}
start_run "$game"
leave_title_screen
wait_for_line "block_size==" game
sleep 1
game_share=$(share_over)
end_run
start_run "$viewer" "$work/long.log"
wait_for_line "Size of loaded font" viewer
sleep 1
paused_share=$(share_over)
end_run
start_run "$viewer" -play "$work/long.log"
wait_for_line "Size of loaded font" viewer
sleep 1
playing_share=$(share_over)
end_run
echo "Share of one core at 60 frames a second over $seconds s:"
echo "  morvat-quob (no replay)  $game_share"
echo "  morvat-view paused       $paused_share"
echo "  morvat-view playing      $playing_share"

# 3. Seeks in the window.
seek_count() { grep -c ": seek " "$work/out" || true; }
"$build/tools/make_move_log" -seed 1 1000000 "$work/big.log" >/dev/null
start_run "$viewer" -timing "$work/big.log"
window=$(xdotool search --sync --all --pid "$run_pid" --name '^Morvat Quob replay viewer$' | head -n 1)
wait_for_line "Size of loaded font" viewer
for ((round = 0; round < rounds; round++)); do
  for key in End Left Home; do
    before=$(seek_count)
    xdotool windowfocus --sync "$window" key "$key"
    start=$SECONDS
    until [ "$(seek_count)" -gt "$before" ]; do
      [ $((SECONDS - start)) -lt 30 ] || { echo "bench: no seek after $key" >&2; exit 1; }
      sleep 0.01
    done
  done
done
end_run
echo "Seeks in the window, 1,000,000 bytes, End / Left / Home x $rounds (-timing, microseconds):"
sed 's/^[^ ]* [^ ]* //' "$work/out" | awk '
  $1 == "frame" && $3 == "seek" {
    n++; seek_cpu[n] = $11; frame_cpu[n] = $18; frame_clock[n] = $15; period = $21
  }
  function worst(a,   i, w) { w = 0; for (i = 1; i <= n; i++) if (a[i] > w) w = a[i]; return w }
  function median(a,   i, j, t, b) {
    for (i = 1; i <= n; i++) b[i] = a[i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && b[j - 1] > b[j]; j--) { t = b[j]; b[j] = b[j - 1]; b[j - 1] = t }
    return b[int((n + 1) / 2)]
  }
  END {
    printf "  %d seeks; seek CPU median %d, worst %d\n", n, median(seek_cpu), worst(seek_cpu)
    printf "  frame work CPU median %d, worst %d; by the clock median %d, worst %d; of %d\n",
      median(frame_cpu), worst(frame_cpu), median(frame_clock), worst(frame_clock), period
  }'
