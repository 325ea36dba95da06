#!/usr/bin/env bash
# morvat-replay's options on the recorded games of tests/data, without an X server:
#   morvat_replay_test.sh MORVAT_REPLAY GROUP
# GROUP is one of: pieces, at, usage, stderr, png, gif, wav, video, files, puzzle (each a ctest test
# of its own).
set -uo pipefail
replay=$(readlink -f "$1")
group=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/test_lib.sh
source "$here/../test_lib.sh"
data="$here/../data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

options_of() {  # the block option a recorded game was played with
  local options="${1%.log}.options"
  [ -f "$options" ] && cat "$options"
}

# Runs morvat-replay with stdout and stderr kept apart; sets $status, $out and $err.
run() {
  "$replay" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect_status() {  # expected status, then a description
  [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1 (stderr: $err)"
}

# True when process $1 runs the replay and sleeps in the open of a FIFO that has no writer yet.
# The kernel names that wait wait_for_partner; where it names no waits, the same system call seen
# unchanged five times over 100 ms is taken for it (a library's open is far shorter).
blocked_opening_fifo() {
  local pid=$1 wchan first
  [ "$(readlink "/proc/$pid/exe")" = "$replay" ] || return 1
  wchan=$(cat "/proc/$pid/wchan" 2>/dev/null) || return 1
  [ "$wchan" = wait_for_partner ] && return 0
  [ "$wchan" = 0 ] || return 1
  first=$(cat "/proc/$pid/syscall" 2>/dev/null) || return 1
  [[ "$first" =~ ^[0-9] ]] || return 1
  for _ in 1 2 3 4; do
    sleep 0.025
    [ "$(cat "/proc/$pid/syscall" 2>/dev/null)" = "$first" ] || return 1
  done
}

# The value of one line of the report ("score 800" -> 800).
report_value() {
  printf '%s\n' "$out" | awk -v key="$1" '$1 == key { print $2 }'
}

# Every lock of every recorded game: its line matches the report of a replay stopped right after
# it, the locks are in order, and the last line agrees with the final report.
check_pieces() {
  for log in "$data"/*.log; do
    local name options
    name=$(basename "$log")
    options=$(options_of "$log")
    # shellcheck disable=SC2086
    run $options -pieces "$log"
    expect_status 0 "-pieces $name"
    local header
    header=$(head -n 1 "$work/out")
    [ "$header" = "$(printf 'byte\tblock\trows\tscore\tlines\tcombo\tback_to_back\tused\tfewest')" ] ||
      fail "$name: header is \"$header\""
    tail -n +2 "$work/out" >"$work/pieces"
    local locks previous=-1
    locks=$(wc -l <"$work/pieces")
    [ "$locks" -gt 0 ] || fail "$name: no locks listed"
    while IFS=$'\t' read -r byte letter _rows score lines combo b2b used fewest; do
      [ "$fewest" -ge 1 ] && [ "$fewest" -le "$used" ] || fail "$name: lock at byte $byte used $used, fewest $fewest"
      [ "$byte" -gt "$previous" ] || fail "$name: lock at byte $byte does not follow $previous"
      previous=$byte
      [[ "$letter" =~ ^[ITZJOLS]$ ]] || fail "$name: block \"$letter\" at byte $byte"
      [ "$(head -c $((byte + 1)) "$log" | tail -c 1)" = S ] || fail "$name: byte $byte is no S"
      # shellcheck disable=SC2086
      run $options -at $((byte + 1)) "$log"
      [ "$(report_value score)" = "$score" ] && [ "$(report_value lines)" = "$lines" ] &&
        [ "$(report_value combo)" = "$combo" ] && [ "$(report_value back_to_back)" = "$b2b" ] ||
        fail "$name: lock at byte $byte says $score/$lines/$combo/$b2b, the replay stopped there $(report_value score)/$(report_value lines)/$(report_value combo)/$(report_value back_to_back)"
    done <"$work/pieces"
    # The rows cleared by each lock add up to the lines of the final report.
    local rows_sum
    rows_sum=$(awk -F'\t' '{ s += $3 } END { print s + 0 }' "$work/pieces")
    [ "$rows_sum" = "$(awk '$1 == "lines" { print $2 }' "${log%.log}.expected")" ] ||
      fail "$name: the rows column adds up to $rows_sum"
  done
  # A game worked out by hand: three locks, the third (a J) clears a row for 100 points.
  run -pieces "$data/holds_and_clear.log"
  # Each block came straight to its place: the I from the exchange that brought it back (3 left,
  # 18 down, the lock), the T from its hold (1 right), the J 4 right.
  [ "$out" = "$(printf 'byte\tblock\trows\tscore\tlines\tcombo\tback_to_back\tused\tfewest\n24\tI\t0\t0\t0\t0\t0\t22\t22\n45\tT\t0\t0\t0\t0\t0\t20\t20\n68\tJ\t1\t100\t1\t1\t0\t23\t23')" ] ||
    fail "holds_and_clear -pieces:
$out"
  # Wasted commands count in used: an I moved right and back, turned and back,
  # and left 3 columns (4 more A blocked), up one row: 28 used, 22 fewest; blocked moves and bytes
  # that are no command do not count; a hold
  # brings the T in fresh, so the I's moves before it are not the T's.
  printf 'DAXZAAAAAAAWq%s' "$(printf 'S%.0s' $(seq 20))" >"$work/wasted.log"
  printf 'SSCSSSSSSSSSSSSSSSSSSS' >"$work/held.log"
  run -pieces "$work/wasted.log"
  [ "$(printf '%s\n' "$out" | tail -n 1 | cut -f 8,9)" = "$(printf '28\t22')" ] || fail "wasted.log -pieces: $out"
  run -pieces "$work/held.log"
  [ "$(printf '%s\n' "$out" | tail -n 1 | cut -f 2,8,9)" = "$(printf 'T\t19\t19')" ] || fail "held.log -pieces: $out"
  # Turned singles of the long bar: the back-to-back bonus grows, then a plain single resets it.
  run -longboi -pieces "$data/longboi_spin_singles.log"
  [ "$(printf '%s\n' "$out" | awk -F'\t' 'NR > 1 && $3 > 0 { printf "%s/%s ", $4, $7 }')" = "800/1 2000/2 3200/3 3300/0 " ] ||
    fail "longboi_spin_singles clears: $out"
}

# -at N stops after N bytes: 0 is the start, the file's length the whole game; the log written
# with -o holds what the first N bytes recorded.
check_at() {
  local log="$data/holds_and_clear.log" length
  length=$(wc -c <"$log")
  run -at 0 "$log"
  expect_status 0 "-at 0"
  [ "$(report_value score) $(report_value move_count) $(report_value this) $(report_value hold)" = "0 0 I -" ] ||
    fail "-at 0 report: $out"
  run -at "$length" "$log"
  expect_status 0 "-at $length"
  [ "$out" = "$(cat "${log%.log}.expected")" ] || fail "-at the file's length differs from the whole replay"
  run -at 30 -o "$work/first30.txt" "$log"
  expect_status 0 "-at 30 -o"
  cmp -s "$work/first30.txt" <(head -c 30 "$log") || fail "-at 30 -o did not write the first 30 bytes"
  [ "$(report_value move_count)" = 30 ] || fail "-at 30 move_count $(report_value move_count)"
  # A pipe's length is only known at its end: the same refusal, then.
  status=0
  head -c 20 "$log" | "$replay" -at 21 /dev/stdin >"$work/out" 2>"$work/err" || status=$?
  err=$(cat "$work/err")
  expect_status 2 "-at beyond the end of a pipe"
  grep -q "has 20 bytes" "$work/err" || fail "-at beyond a pipe's end: $err"
}

# Usage errors: exit status 2, the reason on stderr, nothing on stdout and no file written.
check_usage() {
  local log="$data/holds_and_clear.log" length
  length=$(wc -c <"$log")
  local -a cases=(
    "-at $((length + 1)) $log|beyond the end"
    "-at -1 $log|-at needs a number of bytes"
    "-at 1x $log|-at needs a number of bytes"
    "-at 99999999999999999999 $log|-at needs a number of bytes"
    "$log -at|-at needs a number of bytes"
    "-png|-png needs a file name"
    "-gif|-gif needs a file name"
    "-delay 9 $log|-delay needs milliseconds from 10 to 655350"
    "-delay 655351 $log|-delay needs milliseconds"
    "-delay fast $log|-delay needs milliseconds"
    "-fps=0 $log|-fps= needs frames a second from 1 to 2147483647, not \"0\""
    "-fps=-30 $log|-fps= needs frames a second from 1 to 2147483647, not \"-30\""
    "-fps=2147483648 $log|-fps= needs frames a second from 1 to 2147483647, not \"2147483648\""
    "-fps $log|unknown option \"-fps\""
    "-Pieces $log|unknown option"
    "$log -delay|-delay needs milliseconds"
    "$log -o|-o needs a file name"
    "-every 0 $log|-every needs a number of locks from 1 up, not \"0\""
    "$log $log|one FILE only, not also \"$log\""
    "-pieces|no FILE given"
  )
  for case in "${cases[@]}"; do
    local args=${case%%|*} message=${case#*|}
    # shellcheck disable=SC2086
    (cd "$work" && "$replay" -png refused.png $args >"$work/out" 2>"$work/err")
    status=$?
    err=$(cat "$work/err")
    expect_status 2 "morvat-replay $args"
    grep -qF -- "$message" "$work/err" || fail "morvat-replay $args: stderr lacks \"$message\": $err"
    [ ! -s "$work/out" ] || fail "morvat-replay $args printed on stdout: $(cat "$work/out")"
    [ ! -e "$work/refused.png" ] || fail "morvat-replay $args wrote a picture"
  done
  # What the game reads as a number is read the same way: "-fps=12abc" is 12, "-fps=" and
  # "-fps=abc" leave the rate alone.
  for fps in 12abc "" abc; do
    run "-fps=$fps" "$log"
    expect_status 0 "-fps=$fps"
  done
}

# The report that cannot be written is an error; a log beyond the move log's first page needs no
# more memory than a short one.
check_stderr() {
  local log="$data/holds_and_clear.log"
  "$replay" "$log" >/dev/full 2>"$work/err"
  status=$?
  err=$(cat "$work/err")
  expect_status 1 "report to /dev/full"
  grep -q "cannot write the report" "$work/err" || fail "report to /dev/full: stderr \"$err\""
  "$replay" -pieces "$log" >/dev/full 2>"$work/err"
  status=$?
  expect_status 1 "-pieces to /dev/full"

  # A log longer than the move log's first page needs no more memory than a short one: the
  # replay forgets what it recorded as it goes (-o streams it to its file). Under a memory limit
  # of the program's own size, measured while it waits for its input, plus 8 MiB (less than a
  # page of 16 MiB), every command is recorded, and -o writes the whole log. AddressSanitizer's
  # own allocator cannot live under such a limit.
  if grep -q __asan_init "$replay"; then
    echo "SKIPPED under AddressSanitizer: the replay with a memory limit"
    return
  fi
  mkfifo "$work/fifo"
  "$replay" "$work/fifo" >/dev/null 2>&1 &
  local waiting=$! size_kb=""
  # Measured only once the program is blocked opening its input: by then the dynamic loader has
  # mapped every shared library, which an earlier reading may miss.
  if wait_for_state 30 blocked_opening_fifo "$waiting"; then
    size_kb=$(awk '/^VmSize:/ { print $2 }' "/proc/$waiting/status" 2>/dev/null)
  fi
  exec 3>"$work/fifo"
  exec 3>&-
  wait "$waiting"
  [ -n "$size_kb" ] || { fail "could not measure the program's size"; return; }
  head -c 16777300 /dev/zero | tr '\0' '[' >"$work/long.log"
  printf 'the older log' >"$work/older.log"
  status=0
  (ulimit -v $((size_kb + 8192)) && exec "$replay" -o "$work/older.log" "$work/long.log") >"$work/out" 2>"$work/err" ||
    status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  expect_status 0 "replay beyond the first page with less memory than a page"
  [ -z "$err" ] || fail "replay beyond the first page: stderr \"$err\""
  [ "$(head -n 1 "$work/out")" = "score 0" ] || fail "the report does not come first on stdout: $(head -n 2 "$work/out")"
  [ "$(report_value move_count)" = 16777300 ] || fail "move_count $(report_value move_count)"
  cmp -s "$work/older.log" "$work/long.log" || fail "-o beyond the first page did not write the whole log"
}

# PNGs are drawn with no display at all, at either size, and their errors are reported.
check_png() {
  local log="$data/default_seed9_generated.log"
  (cd "$work" && env -u DISPLAY -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY "$replay" -png end.png "$log" >"$work/out" 2>"$work/err")
  status=$?
  err=$(cat "$work/err")
  expect_status 0 "-png without a display"
  [ "$(cat "$work/out")" = "$(cat "${log%.log}.expected")" ] || fail "-png changed the report"
  /usr/bin/python3 - "$work/end.png" <<'PY' || fail "end.png is not the 1280x720 picture expected"
import sys
from PIL import Image
picture = Image.open(sys.argv[1]).convert("RGB")
assert picture.size == (1280, 720), picture.size
# The walls, the square's centre and an empty cell, as the game draws them.
assert picture.getpixel((430, 300)) == (128, 128, 128)
assert picture.getpixel((220, 562)) == (255, 255, 255)
assert picture.getpixel((478, 18)) == (0, 0, 0)
PY
  env -u DISPLAY "$replay" -fullscreen -at 100 -png "$work/full.png" "$log" >/dev/null 2>&1 ||
    fail "-fullscreen -png failed"
  /usr/bin/python3 -c "
import sys
from PIL import Image
picture = Image.open('$work/full.png').convert('RGB')
assert picture.size == (1920, 1080), picture.size
assert picture.getpixel((660, 500)) == (128, 128, 128)
" || fail "full.png is not a 1920x1080 picture of the game"
  local -a cases=("$work/no/such/dir/x.png|cannot create it" "/dev/full|cannot write it")
  for case in "${cases[@]}"; do
    run -png "${case%%|*}" "$log"
    expect_status 1 "-png ${case%%|*}"
    grep -qF "${case#*|}" "$work/err" || fail "-png ${case%%|*}: stderr \"$err\""
  done
  local -a gif_cases=("$work/no/such/dir/x.gif|cannot create it" "/dev/full|cannot write")
  for case in "${gif_cases[@]}"; do
    run -gif "${case%%|*}" "$log"
    expect_status 1 "-gif ${case%%|*}"
    grep -qF "${case#*|}" "$work/err" || fail "-gif ${case%%|*}: stderr \"$err\""
  done
}

# A GIF has a frame at the start, one after every lock and one at the end, each equal to the PNG
# of the same position, decoded by Pillow.
check_gif() {
  local -a games=("holds_and_clear.log|" "longboi_four_rows.log|-fullscreen" "default_seed9_generated.log|-delay 333")
  for game in "${games[@]}"; do
    local log="$data/${game%%|*}" extra=${game#*|} options length delay=500
    options=$(options_of "$log")
    length=$(wc -c <"$log")
    [[ "$extra" == "-delay 333" ]] && delay=330
    local -a positions=(0)
    # shellcheck disable=SC2086
    "$replay" $options -pieces "$log" 2>/dev/null | awk -F'\t' 'NR > 1 { print $1 + 1 }' >"$work/locks"
    mapfile -t -O 1 positions <"$work/locks"
    [ "${positions[${#positions[@]} - 1]}" = "$length" ] || positions+=("$length")
    local -a pngs=()
    for p in "${positions[@]}"; do
      # shellcheck disable=SC2086
      "$replay" $options $extra -at "$p" -png "$work/at$p.png" "$log" >/dev/null 2>&1 || fail "-at $p -png failed"
      pngs+=("$work/at$p.png")
    done
    # shellcheck disable=SC2086
    run $options $extra -gif "$work/game.gif" "$log"
    expect_status 0 "-gif ${game%%|*}"
    [ "$out" = "$(cat "${log%.log}.expected")" ] || fail "-gif changed the report"
    /usr/bin/python3 "$here/check_gif.py" "$work/game.gif" "$delay" "${pngs[@]}" || fail "${game%%|*}: GIF and PNGs differ"
  done
  # Stopped early, the GIF ends at the stop.
  local log="$data/holds_and_clear.log"
  "$replay" -at 50 -gif "$work/part.gif" "$log" >/dev/null 2>&1 || fail "-at 50 -gif failed"
  "$replay" -at 0 -png "$work/p0.png" "$log" >/dev/null 2>&1
  "$replay" -at 25 -png "$work/p25.png" "$log" >/dev/null 2>&1
  "$replay" -at 46 -png "$work/p46.png" "$log" >/dev/null 2>&1
  "$replay" -at 50 -png "$work/p50.png" "$log" >/dev/null 2>&1
  /usr/bin/python3 "$here/check_gif.py" "$work/part.gif" 500 "$work/p0.png" "$work/p25.png" "$work/p46.png" \
    "$work/p50.png" || fail "-at 50 -gif"
  # -every 2: the start, the second lock (of three) and the end.
  "$replay" -every 2 -gif "$work/every.gif" "$log" >/dev/null 2>&1 || fail "-every 2 -gif failed"
  "$replay" -png "$work/p70.png" "$log" >/dev/null 2>&1
  /usr/bin/python3 "$here/check_gif.py" "$work/every.gif" 500 "$work/p0.png" "$work/p46.png" "$work/p70.png" ||
    fail "-every 2 -gif"

  # On a terminal the GIF shows how far it has come on stderr, and ends at 100%; elsewhere
  # stderr has no such line (the runs above).
  printf 'S%.0s' $(seq 400) >"$work/s400.log"
  script -qec "'$replay' -gif '$work/tty.gif' '$work/s400.log' >/dev/null" "$work/typescript" >/dev/null ||
    fail "-gif on a terminal failed: $(cat "$work/typescript")"
  grep -qF "morvat-replay: -gif: byte 400 of 400 (100%), " "$work/typescript" ||
    fail "-gif on a terminal showed no progress: $(cat "$work/typescript")"
}

# -wav: the sound of the replay, one command a frame, as check_wav.py reads it; the same bytes
# from run to run; a failed write leaves an older WAV as it was.
check_wav() {
  local log="$data/holds_and_clear.log"
  # Every fifth byte a byte that is no command: its frame is silent.
  /usr/bin/python3 -c 'import sys; d = open(sys.argv[1], "rb").read()
sys.stdout.buffer.write(b"".join(d[i:i + 4] + b"e" for i in range(0, len(d), 4)))' "$log" >"$work/mixed.log"
  run -fps=2 -wav "$work/mixed.wav" "$work/mixed.log"
  expect_status 0 "-fps=2 -wav"
  [ "$out" = "$(cat "${log%.log}.expected")" ] || fail "-wav changed the report"
  /usr/bin/python3 "$here/check_wav.py" "$work/mixed.wav" "$work/mixed.log" 2 -1 || fail "-fps=2 -wav of mixed.log"
  # At 60 frames a second a move outlasts its frame: the WAV ends with its tail.
  printf 'A' >"$work/a.log"
  "$replay" -wav "$work/a.wav" "$work/a.log" >/dev/null 2>&1 || fail "-wav of A"
  local tail=$(($(stat -c %s "$work/a.wav") / 2 - 22 - 800))
  [ "$tail" -gt 800 ] || fail "a move's sound ends within its frame ($tail samples)"
  printf 'SSSDDA' >"$work/moves.log"
  "$replay" -wav "$work/moves.wav" "$work/moves.log" >/dev/null 2>&1 || fail "-wav of SSSDDA"
  /usr/bin/python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); sys.exit(w.getnframes() != int(sys.argv[2]))' \
    "$work/moves.wav" $((6 * 800 + tail)) || fail "-wav of SSSDDA does not end with the last move's tail"
  # The same log, the same bytes.
  "$replay" -fps=2 -wav "$work/again.wav" "$work/mixed.log" >/dev/null 2>&1 || fail "-wav again"
  cmp -s "$work/mixed.wav" "$work/again.wav" || fail "two runs of -wav differ"
  # Written whole or not at all: beyond a file size limit the older WAV stays, and no temporary.
  mkdir "$work/limited" && echo old >"$work/limited/game.wav"
  (ulimit -f 64 && "$replay" -wav "$work/limited/game.wav" "$log" >/dev/null 2>"$work/err")
  status=$?
  expect_status 1 "-wav beyond the file size limit"
  [ "$(cat "$work/limited/game.wav")" = old ] || fail "a failed -wav replaced the older file"
  [ "$(names_in "$work/limited")" = "game.wav " ] || fail "a failed -wav left $(names_in "$work/limited")"
}

# -video: each kind's streams, frames and length as ffprobe sees them; the lossless video's
# frames are -png's pictures at their positions; -every; progress on a terminal.
video_frame() {  # video, frame number, raw rgb24 file
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2)" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$3"
}
png_rgb() {  # png, raw rgb24 file
  ffmpeg -v error -y -i "$1" -f rawvideo -pix_fmt rgb24 "$2"
}
probe() {  # video, what to show
  ffprobe -v error -count_frames -of csv=p=0 "${@:2}" "$1"
}
check_video() {
  local log="$data/holds_and_clear.log" length
  length=$(wc -c <"$log")
  "$replay" -wav "$work/game.wav" "$log" >/dev/null 2>&1 || fail "-wav"
  local seconds frames
  seconds=$(/usr/bin/python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print(w.getnframes() / 48000)' \
    "$work/game.wav")
  frames=$(/usr/bin/python3 -c 'import math, sys; print(math.ceil(float(sys.argv[1]) * 60))' "$seconds")
  local -a kinds=("mkv|ffv1|flac" "mp4|h264|aac" "webm|vp9|opus")
  for kind in "${kinds[@]}"; do
    IFS='|' read -r extension picture sound <<<"$kind"
    run -video "$work/game.$extension" "$log"
    expect_status 0 "-video .$extension"
    [ "$out" = "$(cat "${log%.log}.expected")" ] || fail "-video .$extension changed the report"
    local streams
    streams=$(probe "$work/game.$extension" -show_entries stream=codec_type,codec_name | tr '\n' ' ')
    [ "$streams" = "$picture,video $sound,audio " ] || fail ".$extension has the streams $streams"
    local counted
    counted=$(probe "$work/game.$extension" -select_streams v -show_entries stream=nb_read_frames)
    [ "$counted" = "$frames" ] || fail ".$extension has $counted frames, not $frames"
    local duration
    duration=$(probe "$work/game.$extension" -show_entries format=duration)
    /usr/bin/python3 -c 'import sys; sys.exit(abs(float(sys.argv[1]) - float(sys.argv[2])) > 0.03)' \
      "$duration" "$seconds" || fail ".$extension lasts $duration s, its sound $seconds s"
  done
  # The lossless frames: the start, a lock, the end, and the end held while the sound lasts.
  for at in 0 25 46 "$length" "$((frames - 1))"; do
    local position=$((at > length ? length : at))
    "$replay" -at "$position" -png "$work/p.png" "$log" >/dev/null 2>&1
    png_rgb "$work/p.png" "$work/p.rgb"
    video_frame "$work/game.mkv" "$at" "$work/v.rgb"
    cmp -s "$work/p.rgb" "$work/v.rgb" || fail ".mkv frame $at is not -png at $position"
  done
  # -every 5: a frame every fifth position, at 12 a second, the end shown last.
  "$replay" -every 5 -video "$work/every.mkv" "$log" >/dev/null 2>&1 || fail "-every 5 -video"
  [ "$(probe "$work/every.mkv" -select_streams v -show_entries stream=r_frame_rate)" = "12/1" ] ||
    fail "-every 5 is not 12 frames a second"
  for at in 1 5 14; do
    local position=$((at * 5 > length ? length : at * 5))
    "$replay" -at "$position" -png "$work/p.png" "$log" >/dev/null 2>&1
    png_rgb "$work/p.png" "$work/p.rgb"
    video_frame "$work/every.mkv" "$at" "$work/v.rgb"
    cmp -s "$work/p.rgb" "$work/v.rgb" || fail "-every 5: frame $at is not -png at $position"
  done
  # What no encoder makes is a usage error before anything is written.
  run -video "$work/game.avi" "$log"
  expect_status 2 "-video .avi"
  [[ "$err" == *"-video needs a name ending in .mkv, .mp4 or .webm"* ]] || fail "-video .avi says: $err"
  # On a terminal the video shows how far it has come.
  printf 'S%.0s' $(seq 100) >"$work/s100.log"
  script -qec "'$replay' -video '$work/tty.mp4' '$work/s100.log' >/dev/null" "$work/typescript" >/dev/null ||
    fail "-video on a terminal failed: $(cat "$work/typescript")"
  grep -qF "morvat-replay: -video: byte 100 of 100 (100%), " "$work/typescript" ||
    fail "-video on a terminal showed no progress: $(cat "$work/typescript")"
}

# The names in a directory, one line: no temporary may be left beside an output.
names_in() {
  # shellcheck disable=SC2012 # the names, sorted, of files the tests made
  (cd "$1" && ls -A | tr '\n' ' ')
}

# Outputs that are FILE itself, by any name: refused as usage errors before anything is written.
check_same_file() {
  local log="$work/same.log"
  cp "$data/holds_and_clear.log" "$log"
  ln "$log" "$work/other-name.log"
  local -a cases=("-o $log" "-png $log" "-gif $log" "-gif $work/other-name.log" "-o $work/./same.log" "-wav $log")
  for case in "${cases[@]}"; do
    # shellcheck disable=SC2086
    run $case "$log"
    expect_status 2 "$case FILE"
    grep -qF "is the same file as FILE" "$work/err" || fail "$case FILE: stderr \"$err\""
    cmp -s "$log" "$data/holds_and_clear.log" || fail "$case FILE changed FILE"
  done
}

# A disk that fills up, made by a file size limit (which runs everywhere): -o, -png and -gif
# fail with status 1, say why, and leave the older file as it was and nothing beside it.
check_file_size_limit() {
  local out="$work/limited"
  mkdir "$out"
  printf 'S%.0s' $(seq 2000) >"$work/s2000.log"
  local -a cases=("-o old.log 1000 $work/s2000.log" "-png old.png 10000 $data/holds_and_clear.log"
    "-gif old.gif 10000 $data/holds_and_clear.log")
  for case in "${cases[@]}"; do
    local option name limit input
    read -r option name limit input <<<"$case"
    printf 'the older %s' "$name" >"$out/$name"
    status=0
    prlimit --fsize="$limit" "$replay" "$option" "$out/$name" "$input" >/dev/null 2>"$work/err" || status=$?
    err=$(cat "$work/err")
    expect_status 1 "$option $name beyond the file size limit"
    grep -qF "File too large" "$work/err" || fail "$option beyond the limit: stderr \"$err\""
    [ "$(cat "$out/$name")" = "the older $name" ] || fail "$option beyond the limit changed the older file"
    [ "$(names_in "$out")" = "$name " ] || fail "$option beyond the limit left $(names_in "$out")"
    rm -f "$out/$name"
  done
}

# The same on a real full disk: a small tmpfs in a mount namespace of its own, where the machine
# allows one (the checks run inside it, since its files go with it).
check_full_tmpfs() {
  local -a namespace=()
  if unshare -m true 2>/dev/null; then
    namespace=(unshare -m)
  elif unshare -rm true 2>/dev/null; then
    namespace=(unshare -rm)
  else
    echo "SKIPPED: no mount namespace for a small tmpfs here (the file size limit covers the same faults)"
    return
  fi
  mkdir "$work/disk"
  "${namespace[@]}" bash -s "$replay" "$data/default_seed9_generated.log" "$work/disk" >"$work/tmpfs.out" 2>&1 <<'INSIDE'
replay=$1 log=$2 disk=$3
if ! mount -t tmpfs -o size=256k tmpfs "$disk"; then
  echo "SKIPPED: no tmpfs can be mounted here"
  exit 0
fi
cd "$disk" || exit 1
for name in old.png old.gif old.log; do printf 'the older %s' "$name" >"$name"; done
head -c 1000000 /dev/zero >filler 2>/dev/null # fills the disk
for case in "-png old.png" "-gif old.gif" "-o old.log"; do
  set -- $case
  status=0
  "$replay" "$1" "$2" "$log" >/dev/null 2>../tmpfs.err || status=$? # not on the full disk
  [ "$status" -eq 1 ] || echo "FAIL: $case on a full disk: status $status"
  grep -q "No space left on device" ../tmpfs.err || echo "FAIL: $case on a full disk: $(cat ../tmpfs.err)"
  [ "$(cat "$2")" = "the older $2" ] || echo "FAIL: $case on a full disk changed the older file"
done
[ "$(ls -A | tr '\n' ' ')" = "filler old.gif old.log old.png " ] || echo "FAIL: left behind: $(ls -A)"
echo "tmpfs checks done"
INSIDE
  cat "$work/tmpfs.out"
  grep -q "^SKIPPED" "$work/tmpfs.out" && return
  grep -q "^tmpfs checks done$" "$work/tmpfs.out" || fail "the tmpfs checks did not run"
  while IFS= read -r line; do fail "${line#FAIL: }"; done < <(grep '^FAIL: ' "$work/tmpfs.out")
}

# A GIF interrupted part way: the older file stays, no temporary is left, and the program ends
# as the signal ends it.
check_interrupted_gif() {
  local out="$work/interrupted"
  mkdir "$out"
  printf 'S%.0s' $(seq 2000) >"$work/long.log" # about 1,900 locks: a GIF that takes a while
  printf 'the older gif' >"$out/game.gif"
  # A background job of a script starts with SIGINT ignored; env gives it its default back.
  env --default-signal=INT "$replay" -gif "$out/game.gif" "$work/long.log" >/dev/null 2>&1 &
  local pid=$!
  # The temporary has no name while it is written: it is the program's open file in $out.
  temporary_has_frames() {
    local fd
    for fd in /proc/"$pid"/fd/*; do
      case $(readlink "$fd" 2>/dev/null) in
      "$out"/*) [ "$(stat -L -c %s "$fd" 2>/dev/null || echo 0)" -gt 100000 ] && return 0 ;;
      esac
    done
    return 1
  }
  wait_for_state 60 temporary_has_frames || fail "no temporary GIF grew beside game.gif"
  kill -INT "$pid"
  status=0
  wait "$pid" || status=$?
  expect_status 130 "-gif interrupted by SIGINT"
  [ "$(cat "$out/game.gif")" = "the older gif" ] || fail "the interrupted GIF replaced the older one"
  [ "$(names_in "$out")" = "game.gif " ] || fail "the interrupted GIF left $(names_in "$out")"
}

# The tools print only their own lines: a block spawned onto the stack says "Error: Block in
# Way" in the game, never in the report, the lock table or the pictures' runs.
check_only_own_lines() {
  printf 'S%.0s' $(seq 300) >"$work/topped.log" # tops out after about 60 locks
  run -pieces -gif "$work/topped.gif" "$work/topped.log"
  expect_status 0 "-pieces -gif of a topped-out stack"
  [ "$(printf '%s\n' "$out" | tail -n +2 | grep -vc '^[0-9]')" -eq 0 ] ||
    fail "-pieces -gif printed other lines: $(printf '%s\n' "$out" | grep -v '^[0-9]' | sort | uniq -c)"
  run -png "$work/topped.png" "$work/topped.log"
  expect_status 0 "-png of a topped-out stack"
  [ "$(printf '%s\n' "$out" | wc -l)" -eq 27 ] || fail "the report has other lines: $(printf '%s\n' "$out" | sort | uniq -c)"
  [ "$(grep -vc -e '^Loading font: ' -e '^texture width==' -e '^Size of loaded font' "$work/err")" -eq 0 ] ||
    fail "stderr holds more than the font's lines: $err"
}

# A log no move log can be is refused before a byte is carried out.
check_too_long() {
  truncate -s 2147483648 "$work/huge.log"
  run "$work/huge.log"
  expect_status 1 "a log of 2^31 bytes"
  grep -qF "is longer than a move log can be (2147483647 bytes)" "$work/err" || fail "huge log: stderr \"$err\""
  [ -z "$out" ] || fail "huge log: stdout \"$out\""
}

# Outputs as the user set them up: a symbolic link whose target is not there yet is written where
# it leads (the target made, the link kept), and so is a chain of them; a name of 255 bytes
# works although its temporary's would be longer.
check_links_and_long_names() {
  local linked="$work/linked"
  mkdir -p "$linked/logs"
  ln -s logs/last.log "$linked/first"
  ln -s first "$linked/out.log"
  run -o "$linked/out.log" "$data/holds_and_clear.log"
  expect_status 0 "-o through a link whose target is missing"
  [ -h "$linked/out.log" ] && [ -h "$linked/first" ] || fail "-o replaced a link"
  cmp -s "$linked/logs/last.log" "$data/holds_and_clear.log" || fail "-o did not make the link's target"
  local long
  long=$(printf 'n%.0s' $(seq 251)).png
  run -png "$linked/$long" "$data/holds_and_clear.log"
  expect_status 0 "-png to a name of 255 bytes"
  [ -s "$linked/$long" ] || fail "-png to a name of 255 bytes wrote nothing"
  [ "$(names_in "$linked")" = "first logs $long out.log " ] || fail "left beside the outputs: $(names_in "$linked")"
}

# -puzzle: a whole log checked as a result of a puzzle, as anyone checks a claimed one. Two long
# bars lie on the floor at the puzzle's start (columns 0 to 7); two more upright at the right
# clear the bottom row, which is the goal.
check_puzzle() {
  cd "$work" || return
  local bars start
  bars="AAA$(printf 'S%.0s' $(seq 19))D$(printf 'S%.0s' $(seq 19))"
  start=$(printf '%s' "$bars" | base64 -w0 | tr '+/' '-_' | tr -d '=')
  printf 'morvat-quob puzzle 1\nblocks: longboi\nstart: %s\ngoal: clear 1\nmax-blocks: 3\npar: 2 blocks, 43 commands\n' \
    "$start" >puzzle.txt
  local answer
  answer="XDDDD$(printf 'S%.0s' $(seq 17))XDDD$(printf 'S%.0s' $(seq 17))"
  local -a cases=(
    # log after the start | status | the line
    "$answer|0|Solved in 2 blocks and 43 commands (par 2 blocks, 43 commands)."
    "[$answer|0|Solved in 2 blocks and 44 commands (par 2 blocks, 43 commands)."
    "${answer%S}|4|Not solved: the log ends before the goal, 1 block, 42 commands after the start."
    "${answer}S|4|Not solved: the log goes on after the goal was reached (byte 86): the game ends a puzzle there."
    "${answer/XDDDD/XDDDDD}|4|Not solved: byte 48 of the log does nothing, and the game writes no such byte."
    "C$answer|0|Solved in 2 blocks and 44 commands (par 2 blocks, 43 commands)."
    "|4|Not solved: the log ends before the goal, 0 blocks, 0 commands after the start."
  )
  local c log want_status want_line
  for c in "${cases[@]}"; do
    IFS='|' read -r log want_status want_line <<<"$c"
    printf '%s%s' "$bars" "$log" >result.log
    run -puzzle puzzle.txt result.log
    expect_status "$want_status" "-puzzle, log $log"
    [ "$out" = "$want_line" ] || fail "-puzzle, log $log: stdout \"$out\", expected \"$want_line\""
  done
  # Tampered: another start, a start cut short, the hold a puzzle forbids, more blocks than it allows.
  printf 'S%s%s' "${bars#A}" "$answer" >result.log
  run -puzzle puzzle.txt result.log
  expect_status 4 "-puzzle, another start"
  [ "$out" = "Not solved: the log does not begin with the puzzle's start (byte 1 differs)." ] || fail "another start: $out"
  printf '%s' "${bars:0:30}" >result.log
  run -puzzle puzzle.txt result.log
  [ "$status" -eq 4 ] && [ "$out" = "Not solved: the log ends inside the puzzle's start." ] || fail "a cut start: $status $out"
  sed 's/^max-blocks: 3$/hold: no/' puzzle.txt >no_hold.txt
  printf '%sC%s' "$bars" "$answer" >result.log
  run -puzzle no_hold.txt result.log
  [ "$status" -eq 4 ] && [ "$out" = "Not solved: hold was used, and this puzzle is played without hold." ] ||
    fail "hold: no: $status $out"
  sed 's/^max-blocks: 3$/max-blocks: 1/' puzzle.txt >one_block.txt
  printf '%s%s' "$bars" "$answer" >result.log
  run -puzzle one_block.txt result.log
  [ "$status" -eq 4 ] && [[ "$out" == "Not solved: 1 block locked, the most this puzzle allows"* ]] ||
    fail "max-blocks: 1: $status $out"
  # What is no result to check: a puzzle that is none, or missing; options the puzzle decides.
  printf 'morvat-quob puzzle 1\nblocks: longboi\ngoal: clear one\n' >bad.txt
  run -puzzle bad.txt result.log
  expect_status 2 "-puzzle bad.txt"
  [[ "$err" == *'PUZZLE "bad.txt", line 3: "clear one" is none of perfect-clear, build, clear N'* ]] || fail "bad.txt: $err"
  run -puzzle missing.txt result.log
  expect_status 1 "-puzzle missing.txt"
  [[ "$err" == *'cannot open "missing.txt"'* ]] || fail "missing.txt: $err"
  run -longboi -puzzle puzzle.txt result.log
  expect_status 2 "-longboi -puzzle"
  run -at 5 -puzzle puzzle.txt result.log
  expect_status 2 "-at -puzzle"
  run -puzzle puzzle.txt -o puzzle.txt result.log
  expect_status 2 "-o onto the puzzle"
  [[ "$err" == *'is the same file as PUZZLE "puzzle.txt"'* ]] || fail "-o onto the puzzle: $err"
  grep -q '^par: 2 blocks, 43 commands$' puzzle.txt || fail "a refused -o changed the puzzle"
}

check_files() {
  check_links_and_long_names
  check_same_file
  check_file_size_limit
  check_full_tmpfs
  check_interrupted_gif
  check_only_own_lines
  check_too_long
}

case "$group" in
pieces) check_pieces ;;
at) check_at ;;
usage) check_usage ;;
stderr) check_stderr ;;
png) check_png ;;
gif) check_gif ;;
wav) check_wav ;;
video) check_video ;;
files) check_files ;;
puzzle) check_puzzle ;;
*)
  echo "unknown group $group"
  exit 2
  ;;
esac
if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "$group: all as expected"
