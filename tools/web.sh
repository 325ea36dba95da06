#!/usr/bin/env bash
# The game and the viewer as a static web site, built with Debian's emscripten into
# build-web/site/ (the CMake preset "web"), then served on this machine only.
#
#   bash tools/web.sh          build, then serve build-web/site/ at http://127.0.0.1:8000/
#   bash tools/web.sh build    only build
#
# PORT changes the port. The folder is the whole site: any static file server can serve it
# (see docs/browser.md). SDL for the browser is built once from Debian's source package and
# kept in ${XDG_CACHE_HOME:-~/.cache}/morvat-quob/ (tools/web-sdl.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

mode=${1:-serve}
case "$mode" in
  build | serve) ;;
  *) echo "usage: bash tools/web.sh [build]" >&2; exit 2 ;;
esac

install_packages cmake make emscripten node-terser python3
sdl_prefix=$(bash tools/web-sdl.sh)
# The site's icons and its list of commands come from native tools, built in the native build
# (build/, the preset tools/test.sh uses).
native_preset=dev
if [ "${CI:-}" = true ]; then
  native_preset=ci
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake --preset "$native_preset" >/dev/null
fi
cmake --build build -j2 --target make_icon make_page_commands >/dev/null
# Debian's emcc cannot find its JS optimizer's acorn when the node on PATH is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web -DSDL2_DIR="$sdl_prefix/lib/cmake/SDL2" -DMORVAT_ICON_TOOL="$PWD/build/make_icon" \
  -DMORVAT_COMMANDS_TOOL="$PWD/build/tools/make_page_commands" >/dev/null
cmake --build --preset web -j2
echo "The site is in build-web/site/"
[ "$mode" = build ] && exit 0

port=${PORT:-8000}
echo "Serving build-web/site/ at http://127.0.0.1:$port/ (Ctrl+C ends)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web/site
