#!/usr/bin/env bash
# A long run of the sanitized game: it replays a long generated game at -fps=2000 (no wait
# between frames) in a private Xvfb for a given time, with its journal on, while its resident
# memory is sampled every few seconds. Then it is stopped, its journal read, and it is ended
# with SIGTERM (the orderly way: "omovelog.txt" is written and the journal removed).
#
# Prints: the game's frames and commands, the peak and final resident memory, the journal's
# size against the move log's at the end, and the sanitizer reports (there must be none).
# Exits non-zero when a report was printed, the journal is not the start of the move log or
# the game did not end cleanly. Not one of the tests: it takes as long as it is told to.
#
#   bash bench/soak.sh [SECONDS]     (default 600; SOAK_SAMPLE_S=5, SOAK_COMMANDS=3000000;
#                                     the build is CMake's preset "asan", in build-asan/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
sample_s=${SOAK_SAMPLE_S:-5}
commands=${SOAK_COMMANDS:-3000000}
build=$root/build-asan
# shellcheck source=tools/lib.sh
source "$root/tools/lib.sh"

bash "$root/tools/install-deps.sh" test >/dev/null
(cd "$root" && cmake --preset asan >/dev/null &&
  cmake --build --preset asan -j"$(nproc)" --target morvat-quob make_move_log >/dev/null)

work=$(mktemp -d /tmp/morvat-soak.XXXXXX)
xvfb_pid=""
game_pid=""
cleanup() {
  if [ -n "$game_pid" ] && kill -0 "$game_pid" 2>/dev/null; then kill -KILL "$game_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_private_xvfb 1920x1080x24 "$work/xvfb.log" || exit 1

mkdir -p "$work/run"
ln -s "$root/font" "$work/run/font"
"$build/tools/make_move_log" -seed 7 "$commands" "$work/run/imovelog.txt" >/dev/null

# Leaks are not checked here, as in the end-to-end tests: the GL driver's blocks cannot be
# told apart from the game's (see tools/sanitize.sh). Every other report ends the game.
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$work/run" && exec env SDL_VIDEODRIVER=x11 "$build/morvat-quob" -fps=2000) >"$work/game.out" 2>&1 &
game_pid=$!
window=$(xdotool search --sync --all --pid "$game_pid" --name '^SDL Morvat Quob$' | head -n 1)
sleep 1
xdotool windowfocus --sync "$window" keydown Return
sleep 0.1
xdotool keyup Return
# The journal appears when the game loop starts (standard output, a file, is buffered).
journal="$work/run/unsaved-movelog.txt"
until [ -e "$journal" ]; do
  kill -0 "$game_pid" 2>/dev/null || { echo "soak: the game ended on its title screen" >&2; cat "$work/game.out" >&2; exit 1; }
  sleep 0.1
done

kib_of() { awk -v k="$1:" '$1 == k {print $2}' "/proc/$game_pid/status"; }
echo "soak: $seconds s of the sanitized game at -fps=2000, replaying $commands generated commands"
printf '%8s %10s %12s\n' "time s" "RSS KiB" "journal B"
started=$SECONDS
rss_first=""
while [ $((SECONDS - started)) -lt "$seconds" ] && kill -0 "$game_pid" 2>/dev/null; do
  sleep "$sample_s"
  rss=$(kib_of VmRSS)
  rss_first=${rss_first:-$rss}
  printf '%8d %10s %12s\n' $((SECONDS - started)) "$rss" "$(stat -c %s "$journal" 2>/dev/null || echo -)"
done

status=0
if kill -0 "$game_pid" 2>/dev/null; then
  # Stopped between two system calls, the game has the journal up to its last frame at most.
  kill -STOP "$game_pid"
  sleep 0.2
  cp "$journal" "$work/journal-at-stop" 2>/dev/null || : >"$work/journal-at-stop"
  peak=$(kib_of VmHWM)
  rss=$(kib_of VmRSS)
  kill -TERM "$game_pid"
  kill -CONT "$game_pid"
  wait "$game_pid" || status=$?
else
  wait "$game_pid" || status=$?
  peak="?" rss="?"
fi
game_pid=""

log="$work/run/omovelog.txt"
move_count=$(stat -c %s "$log" 2>/dev/null || echo 0)
journal_size=$(stat -c %s "$work/journal-at-stop")
prefix=no
if cmp -s "$work/journal-at-stop" <(head -c "$journal_size" "$log"); then prefix=yes; fi
reports=$(grep -c -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:' "$work/game.out" || true)
replay_ended=$(grep -c 'End of file reached.' "$work/game.out" || true)

echo "game frames: $move_count (one replayed command each; the replay's end was reached: $([ "$replay_ended" -gt 0 ] && echo yes || echo no)), $((move_count / seconds)) per second"
echo "commands (move_count at exit): $move_count"
echo "resident memory: first sample $rss_first KiB, peak $peak KiB, final $rss KiB"
echo "journal at the stop: $journal_size bytes against move_count $move_count at exit (the frame after the stop adds at most one); a prefix of omovelog.txt: $prefix"
echo "journal left after the orderly end: $([ -e "$journal" ] && echo yes || echo no)"
echo "exit status: $status"
echo "sanitizer reports: $reports"
if [ "$reports" -gt 0 ]; then grep -m 40 -A 30 -E 'ERROR: AddressSanitizer|runtime error:' "$work/game.out"; fi
[ "$reports" -eq 0 ] && [ "$prefix" = yes ] && [ "$status" -eq 0 ] && [ ! -e "$journal" ]
