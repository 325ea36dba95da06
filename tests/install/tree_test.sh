#!/usr/bin/env bash
# Installs the build twice, with --prefix into a directory whose name has a space and with
# DESTDIR under /usr, and checks that both give exactly the expected tree with the expected
# modes and nothing outside it; then checks the installed files the way desktops and
# Debian's tools read them: the menu entry, the AppStream data, the manual pages (rendered
# without a single warning, and found by name) and the icons (size and colours).
#
#   tree_test.sh BUILD_DIR VERSION HAS_VIEW(0|1)
set -euo pipefail
build=$1
version=$2
has_view=$3
app=org.example.morvatquob.MorvatQuob

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Mode and path of every file and link under a tree, sorted.
listing() {
  (cd "$1" && find . -mindepth 1 ! -type d -printf '%m %P\n' | LC_ALL=C sort)
}

expected_tree() {
  cat <<LIST
755 bin/morvat-quob
755 bin/morvat-replay
755 bin/morvat-solve
755 libexec/morvat-quob/morvat-quob
644 share/applications/$app.desktop
644 share/doc/morvat-quob/changelog.gz
644 share/doc/morvat-quob/copyright
644 share/icons/hicolor/128x128/apps/$app.png
644 share/icons/hicolor/16x16/apps/$app.png
644 share/icons/hicolor/22x22/apps/$app.png
644 share/icons/hicolor/24x24/apps/$app.png
644 share/icons/hicolor/256x256/apps/$app.png
644 share/icons/hicolor/32x32/apps/$app.png
644 share/icons/hicolor/48x48/apps/$app.png
644 share/icons/hicolor/64x64/apps/$app.png
644 share/icons/hicolor/scalable/apps/$app.svg
644 share/man/man1/morvat-replay.1.gz
644 share/man/man1/morvat-solve.1.gz
644 share/man/man6/morvat-quob.6.gz
644 share/metainfo/$app.metainfo.xml
644 share/morvat-quob/font/FreeBASIC Font 8.bmp
LIST
  if [ "$has_view" = 1 ]; then
    echo "755 bin/morvat-view"
    echo "644 share/man/man1/morvat-view.1.gz"
  fi
}

check_tree() {  # ROOT WHAT
  if ! diff -u <(expected_tree | LC_ALL=C sort) <(listing "$1") >"$work/diff"; then
    fail "$2: the installed tree differs from the expected one:"
    cat "$work/diff" >&2
  fi
  local odd_dirs
  odd_dirs=$(cd "$1" && find . -type d ! -perm 755 -printf '%m %P\n')
  [ -z "$odd_dirs" ] || fail "$2: directories not 0755: $odd_dirs"
}

# 1. --prefix, into a path with a space; the manifest names nothing outside it.
prefix="$work/the prefix"
(umask 022 && cmake --install "$build" --prefix "$prefix" >"$work/install.log")
check_tree "$prefix" "--prefix"
outside=$(grep -v -F "$prefix/" "$build/install_manifest.txt" || true)
[ -z "$outside" ] || fail "--prefix: installed outside the prefix: $outside"

# 2. DESTDIR with prefix /usr: only usr/ appears under the staging root.
stage="$work/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >"$work/install-destdir.log"
top=$(ls -A "$stage")
[ "$top" = usr ] || fail "DESTDIR: the staging root holds '$top', expected only usr"
check_tree "$stage/usr" "DESTDIR"

root=$stage/usr
# 3. The menu entry and the AppStream data validate.
desktop-file-validate "$root/share/applications/$app.desktop" >"$work/desktop.txt" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.txt")"
[ ! -s "$work/desktop.txt" ] || fail "desktop-file-validate printed: $(cat "$work/desktop.txt")"
appstreamcli validate --no-net "$root/share/metainfo/$app.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/appstream.txt")"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$root/share/metainfo/$app.metainfo.xml" ||
  fail "the metainfo has no release entry for version $version"

# 4. The manual pages render without a warning and tell a player what the README and docs/ tell.
#    Each page is found by its name and must mention the listed texts (spaces squeezed).
for page in "$root"/share/man/man*/*.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about ${page##*/}: $warnings"
done
check_man_page() {  # NAME TEXT...
  local name=$1 text
  shift
  MANWIDTH=80 MANPAGER=cat man -M "$root/share/man" "$name" 2>/dev/null | col -bx | tr -s " \n" "  " >"$work/$name.txt"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.txt" || fail "'man $name' does not mention '$text'"
  done
}
# shellcheck disable=SC2088 # the words of the page, a tilde among them
check_man_page morvat-quob "MORVAT-QUOB(6)" "-longboi" "-tgirl" "-fullscreen" "-fps=N" "Esc" "W or Up" \
  "S or Down" "Hold" "imovelog.txt" "omovelog.txt" "~/.local/share/morvat-quob/" "XDG_DATA_HOME" \
  "unsaved-movelog.txt" "unsaved-movelog-9.txt" "recovered-movelog-YYYY-MM-DD-HHMMSS.txt" \
  "SIGHUP" "SIGQUIT" "SIGPIPE" "X connection to :0 broken" "EXIT STATUS" "255" \
  "morvat-replay(1)" "morvat-view(1)"
check_man_page morvat-replay "MORVAT-REPLAY(1)" "-o OUT" "-at N" "-pieces" "-png OUT" "-gif OUT" \
  "-delay MS" "-fps=N" "-fullscreen" "back_to_back" "byte block rows score lines combo back_to_back" \
  "What the log cannot tell" "EXIT STATUS" "Usage error" "morvat-view(1)"
check_man_page morvat-solve "MORVAT-SOLVE(1)" "-max-blocks K" "-time-limit S" "-at N" "-o OUT" "pc FILE" \
  "build TARGET" "EXIT STATUS" "Usage error" "morvat-replay(1)"
if [ "$has_view" = 1 ]; then
  check_man_page morvat-view "MORVAT-VIEW(1)" "-play" "-timing" "-fps=N" "Right / Left" "Home / End" \
    "Space" "imovelog.txt" "playon-" "byte 1283 of 3000" "EXIT STATUS" "morvat-replay(1)"
fi

# 5. Each icon is a PNG of its size showing the walls and all seven block colours on black.
want_colours=$(printf '%s\n' 0,0,0 128,128,128 0,255,255 255,0,255 255,0,0 0,0,255 255,255,0 255,127,0 0,255,0 | sort)
for icon in "$root"/share/icons/hicolor/*x*/apps/"$app".png; do
  size=${icon%/apps/*}
  size=${size##*/}
  file -b "$icon" | grep -q "^PNG image data, ${size%x*} x ${size#*x}, 8-bit/color RGB" ||
    fail "$size icon: $(file -b "$icon")"
  colours=$(pngtopnm "$icon" | pnmtoplainpnm | awk 'NR > 3 { for (i = 1; i <= NF; i++) { v[n++ % 3] = $i; if (n % 3 == 0) print v[0] "," v[1] "," v[2] } }' | sort -u)
  [ "$colours" = "$want_colours" ] || fail "$size icon colours: ${colours//$'\n'/ }"
done
grep -q 'fill="#ff7f00"' "$root/share/icons/hicolor/scalable/apps/$app.svg" || fail "the SVG icon has no L block"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "installed tree and files: all checks passed"
