#!/usr/bin/env bash
# Builds SDL 2 for the browser from Debian's own source package with Debian's emscripten, once,
# into a cache outside the clone keyed by the SDL and emscripten versions and by this recipe's
# options, and prints the install prefix on stdout (progress goes to stderr). Later runs reuse
# the cached build; a changed recipe builds anew.
#
# Emscripten's own SDL port downloads from the internet at build time; this needs only the
# Debian archive.
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

install_packages emscripten dpkg-dev >&2

sdl_version=$(dpkg-query -W -f='${Version}' libsdl2-dev 2>/dev/null ||
  apt-cache show --no-all-versions libsdl2-dev | sed -n 's/^Version: //p')
emscripten_version=$(dpkg-query -W -f='${Version}' emscripten)

# Built for size, and only what the page uses: the site is downloaded before the first frame.
# The page's sound is Web Audio (web/sound.js), not SDL's audio; it asks SDL for no haptics,
# sensors, battery, locales, URLs or paths, for no HID or virtual joysticks (the browser's own
# gamepads stay), and for no video driver but the browser's. SDL's software renderer stays (the
# picture in a browser without WebGL) but without YUV textures and run-length encoded surfaces,
# which the game never makes. -flto lets the program's link drop what of SDL it never calls.
sdl_options=(
  -DCMAKE_BUILD_TYPE=MinSizeRel "-DCMAKE_C_FLAGS=-flto -DSDL_HAVE_YUV=0 -DSDL_HAVE_RLE=0"
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  -DSDL_AUDIO=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_HIDAPI=OFF
  -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF
)
recipe=$(printf '%s\n' "${sdl_options[@]}" | sha256sum | cut -c1-12)
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/morvat-quob
prefix=$cache_root/sdl2-${sdl_version//[:~+]/_}-emscripten-${emscripten_version//[:~+]/_}-$recipe

if [ -f "$prefix/done" ]; then
  echo "$prefix"
  exit 0
fi

# The source package needs a deb-src line matching the system's own archive.
add_source_entries() {
  # shellcheck disable=SC2016 # apt's own field name, not the shell's
  if apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    return 0
  fi
  local sudo="" list=/etc/apt/sources.list.d/morvat-quob-src.sources
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $sudo tee "$list" >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/morvat-quob-src.list >/dev/null
  fi
  echo "Added deb-src entries for the SDL source package" >&2
  $sudo apt-get update -qq >&2
}

add_source_entries
work=$(mktemp -d "${TMPDIR:-/tmp}/morvat-sdl.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "Building SDL ${sdl_version} for the browser into $prefix (once, several minutes)" >&2
(cd "$work" && apt-get source -qq "libsdl2=${sdl_version}" >&2)
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libsdl2-*' | head -n 1)

# Debian's emcc cannot find its JS optimizer's acorn when the node on PATH is not Debian's.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$source_dir" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$prefix.partial" "${sdl_options[@]}" >&2
cmake --build "$work/build" -j2 >&2
rm -rf "$prefix.partial"
cmake --install "$work/build" >&2
touch "$prefix.partial/done"
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
echo "$prefix"
