#!/usr/bin/env bash
# Makes docs/view.png, the README's picture of the replay viewer (morvat-view), from the real
# program in a private X server (Xvfb) the size of its window: a made-up game of 3000 bytes
# (make_move_log -seed 4), stopped just after a lock some way into it.
# Installs what is missing (through sudo when not root) and builds what it needs.
# MORVAT_BUILD_DIR=dir picks the build folder (default build/).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${MORVAT_BUILD_DIR:-build}

bash tools/install-deps.sh play
missing=()
for package in xvfb xauth xdotool x11-apps netpbm; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target morvat-view make_move_log -j2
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

# A display nobody uses; the screen is the window's size, so the centred window fills it.
display=""
for n in $(seq 99 -1 50); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
    display=":$n"
    break
  fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x804x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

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
