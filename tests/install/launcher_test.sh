#!/usr/bin/env bash
# The launcher, installed into a prefix whose name has a space: where it puts the player's
# game directory (XDG_DATA_HOME, HOME, spaces), the font link, the arguments and the exit
# status it passes on, how it finds itself through links and PATH, and its refusals.
# Most cases run a stand-in game that reports its directory, font link and arguments;
# the last one runs the real game.
#
#   launcher_test.sh BUILD_DIR
set -euo pipefail
build=$1

work=$(mktemp -d)
chmod 755 "$work"  # the unprivileged cases below must reach the installed tree
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
expect() {  # WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

prefix="$work/real prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fake="$work/fake prefix"
cp -a "$prefix" "$fake"
cat >"$fake/libexec/morvat-quob/morvat-quob" <<'GAME'
#!/bin/sh
printf 'cwd=%s\n' "$(pwd -P)"
printf 'font=%s\n' "$(readlink "font/FreeBASIC Font 8.bmp")"
for a in "$@"; do printf 'arg=[%s]\n' "$a"; done
exit 3
GAME
fake_font="$fake/share/morvat-quob/font/FreeBASIC Font 8.bmp"
elsewhere="$work/elsewhere"
mkdir "$elsewhere"

# run LAUNCHER [VAR=value ...] [-- ARGS...]: from an unrelated directory with only the given
# environment (and PATH); sets status, out and err.
run() {
  local launcher=$1
  shift
  local env=(PATH=/usr/bin:/bin)
  while [ $# -gt 0 ] && [ "$1" != -- ]; do env+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  status=0
  (cd "$elsewhere" && env -i "${env[@]}" "$launcher" "$@") >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# 1. HOME with spaces and no XDG_DATA_HOME: ~/.local/share/morvat-quob, made private; the
#    arguments arrive unchanged, the stand-in's exit status comes back.
home="$work/home with spaces"
mkdir "$home"
# shellcheck disable=SC2016 # a literal $HOME, which the launcher must pass on as it is
run "$fake/bin/morvat-quob" HOME="$home" -- -tgirl "two words" "" '*' '$HOME'
dir="$home/.local/share/morvat-quob"
expect "status" "$status" 3
expect "output" "$out" "cwd=$dir
font=$fake_font
arg=[-tgirl]
arg=[two words]
arg=[]
arg=[*]
arg=[\$HOME]"
expect "stderr" "$err" ""
expect "modes of the new directories" "$(stat -c %a "$home/.local" "$home/.local/share" "$dir" "$dir/games" |
  tr '\n' ' ')" "700 700 700 700 "
[ -h "$dir/font/FreeBASIC Font 8.bmp" ] || fail "the font is not a symbolic link"

# 2. A second start keeps the link as it is; one that points elsewhere is renewed; a real
#    file a player put there stays.
link="$dir/font/FreeBASIC Font 8.bmp"
inode=$(stat -c %i "$link")
run "$fake/bin/morvat-quob" HOME="$home"
expect "link inode after a second start" "$(stat -c %i "$link")" "$inode"
ln -sfn "/old/prefix/share/morvat-quob/font/FreeBASIC Font 8.bmp" "$link"
run "$fake/bin/morvat-quob" HOME="$home"
expect "link that pointed elsewhere" "$(readlink "$link")" "$fake_font"
rm "$link"
echo "my own font" >"$link"
run "$fake/bin/morvat-quob" HOME="$home"
expect "a player's own font file" "$(cat "$link")" "my own font"

# 3. XDG_DATA_HOME: used when absolute (spaces and all); ignored when relative or empty.
for case in "absolute|$work/xdg data|$work/xdg data/morvat-quob" \
            "relative|xdg/data|$work/home2/.local/share/morvat-quob" \
            "empty||$work/home2/.local/share/morvat-quob"; do
  IFS='|' read -r name xdg want <<<"$case"
  mkdir -p "$work/home2"
  run "$fake/bin/morvat-quob" HOME="$work/home2" XDG_DATA_HOME="$xdg"
  expect "XDG_DATA_HOME $name: status" "$status" 3
  expect "XDG_DATA_HOME $name: directory" "$(sed -n 's/^cwd=//p' "$work/out")" "$want"
done
[ ! -e "$elsewhere/xdg" ] || fail "a relative XDG_DATA_HOME made a directory in the current one"

# 4. Found through an absolute link, a relative link chain, and by name from PATH.
mkdir "$work/links" "$work/more links"
ln -s "$fake/bin/morvat-quob" "$work/links/absolute"
ln -s "../fake prefix/bin/morvat-quob" "$work/links/relative"
ln -s "../links/relative" "$work/more links/chained"
for launcher in "$work/links/absolute" "$work/more links/chained"; do
  run "$launcher" HOME="$home"
  expect "through $launcher" "$status" 3
done
status=0
(cd "$elsewhere" && env -i PATH="$work/links:/usr/bin:/bin" HOME="$home" relative) >"$work/out" 2>"$work/err" || status=$?
expect "by name from PATH" "$status" 3
expect "by name from PATH: directory" "$(sed -n 's/^cwd=//p' "$work/out")" "$dir"

# refused WHAT MESSAGE: status 2, the message on stderr, and the game never started.
refused() {
  expect "$1: status" "$status" 2
  case $err in
  *"$2"*) ;;
  *) fail "$1: stderr '$err' does not say '$2'" ;;
  esac
  expect "$1: the game's output" "$out" ""
}

# 4b. CDPATH and a relative HOME. cd follows neither: the launcher named by a relative path
#     (whose directory CDPATH could send elsewhere) still runs the game beside it, stdout holds
#     the game's lines alone (so "-print-keys > keys.conf" makes a file the game reads), and a
#     relative HOME counts as unset, as the game counts it: no game directory under the
#     current one.
mkdir -p "$work/decoy/bin" "$work/decoy/rel" "$work/home3"
status=0
(cd "$fake" && env -i PATH=/usr/bin:/bin HOME="$work/home3" CDPATH="$work/decoy" bin/morvat-quob -print-keys) \
  >"$work/out" 2>"$work/err" || status=$?
expect "CDPATH: status" "$status" 3
expect "CDPATH: stdout" "$(cat "$work/out")" "cwd=$work/home3/.local/share/morvat-quob
font=$fake_font
arg=[-print-keys]"
expect "CDPATH: stderr" "$(cat "$work/err")" ""
run "$fake/bin/morvat-quob" HOME=rel CDPATH="$work/decoy"
refused "relative HOME" "morvat-quob: neither XDG_DATA_HOME nor HOME is set to an absolute path"
[ ! -e "$elsewhere/rel" ] && [ ! -e "$work/decoy/rel/.local" ] || fail "a relative HOME made a game directory"
run "$fake/bin/morvat-quob" HOME=rel XDG_DATA_HOME="$work/xdg data"
expect "relative HOME, absolute XDG_DATA_HOME" "$(sed -n 's/^cwd=//p' "$work/out")" "$work/xdg data/morvat-quob"

# 5. Refusals: status 2, a message on stderr, and the game never starts.
echo "a file" >"$work/a file"
run "$fake/bin/morvat-quob" HOME="$home" XDG_DATA_HOME="$work/a file/data"
refused "data directory under a regular file" "morvat-quob: cannot create the game directory $work/a file/data/morvat-quob"
run "$fake/bin/morvat-quob"
refused "neither HOME nor XDG_DATA_HOME" "morvat-quob: neither XDG_DATA_HOME"
broken="$work/broken prefix"
cp -a "$fake" "$broken"
rm "$broken/libexec/morvat-quob/morvat-quob"
run "$broken/bin/morvat-quob" HOME="$home"
refused "no game beside the launcher" "morvat-quob: the game is not installed at $broken/bin/../libexec/morvat-quob/morvat-quob"

# As an ordinary user (root writes anywhere): a read-only data directory, and one where the
# game directory cannot be made.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  mkdir -p "$work/locked/morvat-quob/font" "$work/locked-parent"
  chmod 555 "$work/locked/morvat-quob" "$work/locked-parent"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"; }
  for case in "locked|cannot write in the game directory $work/locked/morvat-quob" \
              "locked-parent|cannot create the game directory $work/locked-parent/morvat-quob"; do
    IFS='|' read -r data message <<<"$case"
    status=0
    (cd / && as_nobody env -i PATH=/usr/bin:/bin HOME=/nonexistent XDG_DATA_HOME="$work/$data" \
      "$fake/bin/morvat-quob") >"$work/out" 2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    refused "unwritable $data, as nobody" "$message"
  done
else
  echo "SKIPPED: the unwritable-directory cases need root and setpriv"
fi

# 6. The real game through the launcher: -fps ends it with status 1 before any window.
run "$prefix/bin/morvat-quob" HOME="$home" XDG_DATA_HOME="$work/real data" -- -fps
expect "real game with -fps: status" "$status" 1
expect "real game with -fps: output" "$out" "argv[1]=-fps
Default fps is 60"
expect "real game: font link" "$(readlink "$work/real data/morvat-quob/font/FreeBASIC Font 8.bmp")" \
  "$prefix/share/morvat-quob/font/FreeBASIC Font 8.bmp"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "launcher: all checks passed"
