#!/usr/bin/env bash
# Makes docs/view.png, the README's picture of the replay viewer (morvat-view), from the real
# program in a private X server (Xvfb) the size of its window: a made-up game of 3000 bytes
# (make_move_log -seed 4), stopped just after a lock some way into it.
# Installs what is missing (through sudo when not root) and builds what it needs.
# The build is CMake's preset "release" (build-release/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
# shellcheck source=tools/lib.sh
source tools/lib.sh
build="build-release"

bash tools/install-deps.sh play
install_packages xvfb xauth xdotool x11-apps netpbm
cmake --preset release >/dev/null
cmake --build --preset release --target morvat-view make_move_log -j"$(nproc)"
view_bin="$(cd "$build" && pwd)/morvat-view"

work=$(mktemp -d)
xvfb_pid=""
view_pid=""
cleanup() {
  [ -n "$view_pid" ] && kill "$view_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$build/tools/make_move_log" -seed 4 3000 "$work/game.log" >/dev/null
ln -s "$root/font" "$work/font"

# The screen is the window's size, so the centred window fills it.
start_private_xvfb 1280x804x24

(cd "$work" && SDL_VIDEODRIVER=x11 exec stdbuf -oL "$view_bin" game.log >"$work/out.txt" 2>&1) &
view_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "Morvat Quob replay viewer" | tail -n 1)
sleep 1
# Sixty locks in, then three bytes on: the next block turned and on its way.
xdotool windowfocus "$window" 2>/dev/null || true
for _ in $(seq 60); do xdotool key Right; done
xdotool key period period period
sleep 1
mkdir -p docs
xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >docs/view.png
xdotool key Escape
wait "$view_pid"
view_pid=""
echo "Wrote docs/view.png"
