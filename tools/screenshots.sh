#!/usr/bin/env bash
# Makes the README's pictures from the real game in a private X server (Xvfb):
#   docs/title-screen.png  the title screen
#   docs/game-screen.png   a game replayed from a move log: twenty blocks placed, six lines
#                          cleared, one block held and the next one turned and moved down
# Installs what is missing (through sudo when not root), builds the game and runs it in a
# temporary directory. The build is CMake's preset "release" (build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=tools/lib.sh
source tools/lib.sh

bash tools/install-deps.sh play
install_packages xvfb xauth xdotool x11-apps netpbm
cmake --preset release >/dev/null
cmake --build --preset release --target morvat-quob -j"$(nproc)"
build="build-release"
game_bin="$(cd "$build" && pwd)/morvat-quob"

work=$(mktemp -d)
xvfb_pid=""
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The move log: each block's turns and shifts, then 19 moves down that drop and lock it.
moves=(AAA D DDD AAA A XDDDD AA XDDDD DD "" XXDD AAAA XXA XDDD XDDDD ZDDDD D ZAAA AA D)
{
  for m in "${moves[@]}"; do
    printf '%s' "$m"
    printf 'S%.0s' {1..19}
  done
  printf 'CXSSSSSD'
} >"$work/imovelog.txt"
ln -s "$root/font" "$work/font"

# The screen is the window's size, so the centred window fills it.
start_private_xvfb 1280x720x24

wait_for() {  # text in the game's output, within 20 s
  for _ in $(seq 200); do
    grep -qF "$1" "$work/out.txt" && return 0
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the game never printed \"$1\"; its output:" >&2
  cat "$work/out.txt" >&2
  exit 1
}

shoot() {  # the whole screen as a PNG
  xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"
}

(cd "$work" && SDL_VIDEODRIVER=x11 exec stdbuf -oL "$game_bin" -fps=240 >"$work/out.txt" 2>&1) &
game_pid=$!
wait_for "Size of loaded font is"
timeout 20 xdotool search --sync --onlyvisible --name "SDL Morvat Quob" >/dev/null
sleep 1.5
mkdir -p docs
shoot docs/title-screen.png
# Return leaves the title screen; the window is looked up again for each try, since SDL may
# replace its first window.
for _ in $(seq 10); do
  window=$(xdotool search --onlyvisible --name "SDL Morvat Quob" | tail -n 1)
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key Return
  sleep 0.5
  grep -qF "block_size==" "$work/out.txt" && break
done
wait_for "End of file reached."
sleep 0.5
shoot docs/game-screen.png
xdotool key Escape
wait "$game_pid"
game_pid=""
echo "Wrote docs/title-screen.png and docs/game-screen.png"
