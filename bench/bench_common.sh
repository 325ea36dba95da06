# shellcheck shell=bash
# Shared by bench/frame_bench.sh and bench/frame_profile.sh (sourced, not run): building the
# game and the bench helpers, a private Xvfb server, and driving one game run.
#
# A game run: the game starts in $work/run (font linked, imovelog.txt from the caller), its
# standard output is line-buffered (stdbuf -oL) and every line is stamped on arrival with the
# wall time and the game's CPU time so far (user + system of all its threads, /proc/PID/stat)
# and the X server's, into $work/game.out as "WALL_S GAME_CPU_MS XSERVER_CPU_MS LINE". The
# title screen is left with a real Return press and release (xdotool, XTEST) into the game's
# own window, found by its PID; Esc ends the game.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# shellcheck source=tools/lib.sh
source "$root/tools/lib.sh"
build=$root/build-bench
game="$build/morvat-quob"
probe="$build/present_probe.so"

# Builds the game and the bench helpers (CMake preset "bench", in build-bench/).
build_everything() {
  bash "$root/tools/install-deps.sh" test >/dev/null
  (cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench -j"$(nproc)" >/dev/null)
}

work=$(mktemp -d /tmp/morvat-bench.XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb (1920x1080x24) on a free display, exports DISPLAY and prepares the game's
# directory.
start_xvfb() {
  start_private_xvfb 1920x1080x24 "$work/xvfb.log" || exit 1
  mkdir -p "$work/run"
  ln -sfn "$root/font" "$work/run/font"
}

clock_ticks=$(getconf CLK_TCK)
# CPU time (user + system, all threads) of a process in ms, from /proc/PID/stat; "-" when
# unknown. Fields 14 and 15 (the command names here have no blanks).
cpu_ms_of() {
  local fields
  if [ -n "$1" ] && read -r -a fields <"/proc/$1/stat" 2>/dev/null; then
    echo $(((fields[13] + fields[14]) * 1000 / clock_ticks))
  else
    echo -
  fi
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# Waits until the game's output has a line matching the pattern; fails after $2 seconds.
wait_for_line() {
  local pattern=$1 limit=$2 start=$SECONDS
  until grep -q -- "$pattern" "$work/game.out" 2>/dev/null; do
    if ! kill -0 "$game_pid" 2>/dev/null; then
      echo "bench: the game ended before printing \"$pattern\"" >&2
      return 1
    fi
    if [ $((SECONDS - start)) -ge "$limit" ]; then
      echo "bench: no \"$pattern\" from the game after $limit s" >&2
      return 1
    fi
    sleep 0.02
  done
}

press() {
  xdotool windowfocus --sync "$game_window"
  xdotool keydown "$1"
  sleep 0.05
  xdotool keyup "$1"
}

# Starts the game with the given arguments, prefixed by $game_wrapper (e.g. valgrind) when
# set, with the present probe preloaded, and leaves the title screen.
start_game() {
  rm -f "$work/run/omovelog.txt" "$work/probe.log" "$work/game.out" "$work/game.pid"
  (
    cd "$work/run" || exit 1
    # shellcheck disable=SC2086
    exec env PRESENT_PROBE_LOG="$work/probe.log" PRESENT_PROBE_LAUNCH_US="$(now_us)" LD_PRELOAD="$probe" \
      stdbuf -oL ${game_wrapper:-} "$game" "$@"
  ) > >(
    pid=""
    while IFS= read -r line; do
      [ -z "$pid" ] && [ -s "$work/game.pid" ] && pid=$(cat "$work/game.pid")
      printf '%s %s %s %s\n' "$EPOCHREALTIME" "$(cpu_ms_of "$pid")" "$(cpu_ms_of "$xvfb_pid")" "$line"
    done >"$work/game.out"
  ) &
  game_pid=$!
  echo "$game_pid" >"$work/game.pid"
  game_window=$(xdotool search --sync --all --pid "$game_pid" --name '^SDL Morvat Quob$' | head -n 1)
  press Return
}

# Ends the game with Esc and waits for it and for its last output lines.
end_game() {
  press Escape
  wait "$game_pid"
  game_pid=""
  sleep 0.1
}

# Column $2 (1 wall seconds, 2 game CPU ms, 3 X server CPU ms) of the first output line
# matching the pattern.
stamp_of() {
  awk -v p="$1" -v c="$2" 'index($0, p) {print $c; exit}' "$work/game.out"
}
