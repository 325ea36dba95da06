#!/usr/bin/env bash
# morvat-solve as a program: its usage errors, its files, its exit statuses, and its answers
# carried out by morvat-replay.
#   solve_tool.sh MORVAT_SOLVE MORVAT_REPLAY
set -uo pipefail
solve=$(readlink -f "$1")
replay=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs morvat-solve with stdout and stderr kept apart; sets $status, $out and $err.
run() {
  "$solve" "$@" >"$work/out" 2>"$work/err"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# expect STATUS "stderr part" ARGS...: the status, the message, and nothing on stdout unless 0.
expect() {
  local want=$1 message=$2
  shift 2
  run "$@"
  [ "$status" -eq "$want" ] || fail "$*: exit status $status, expected $want (stderr: $err)"
  [[ "$err" == *"$message"* ]] || fail "$*: stderr \"$err\" does not say \"$message\""
  if [ "$want" -ne 0 ] && [ "$want" -ne 4 ]; then
    [ -z "$out" ] || fail "$*: printed \"$out\" on stdout"
  fi
}

# A stack picture: 19 empty rows, then the bottom row given.
target_with_bottom() {
  for _ in $(seq 19); do echo ..........; done
  echo "$1"
}

: >empty.log
# Two long bars side by side on the floor: columns 0 to 7 of the bottom row.
printf 'AAA%sD%s' "$(printf 'S%.0s' $(seq 19))" "$(printf 'S%.0s' $(seq 19))" >bars.log
target_with_bottom "OO........" >two_cells.txt
target_with_bottom "IIIITTT.T." >wrong_t.txt
{ target_with_bottom "IIII......" | head -n 4; echo "....."; target_with_bottom ".........." | tail -n 15; } >short_line.txt
{ target_with_bottom ".........." | head -n 7; echo "...x......"; target_with_bottom ".........." | tail -n 12; } >bad_letter.txt
target_with_bottom "##########" >full_row.txt
target_with_bottom ".........." | head -n 19 >nineteen.txt
mkdir a_directory

# ---------------------------------------------------------------- usage errors: status 2
expect 2 "no command given"
expect 2 "no command given" -longboi
expect 2 'unknown command "solve"' solve empty.log
expect 2 'unknown option "-fast"' -fast pc empty.log
expect 2 "pc needs a FILE" pc
expect 2 "build needs a TARGET" build
expect 2 'one file only, not also "empty.log"' pc empty.log empty.log
expect 2 "-at needs a value" pc empty.log -at
expect 2 '-at needs a number of bytes, not "-1"' -at -1 pc empty.log
expect 2 '-at 43 is beyond the end of "bars.log", which has 42 bytes' -at 43 pc bars.log
expect 2 "-at is for pc" -at 0 build two_cells.txt
expect 2 'from 1 to 30, not "0"' -max-blocks 0 pc empty.log
expect 2 'from 1 to 30, not "31"' -max-blocks 31 pc empty.log
expect 2 'from 1 to 30, not "ten"' -max-blocks ten pc empty.log
expect 2 'above 0, not "0"' -time-limit 0 pc empty.log
expect 2 'above 0, not "1s"' -time-limit 1s pc empty.log
expect 2 "line 5: 5 characters, a row has 10" build short_line.txt
expect 2 'line 8: "x" is none of . # I T Z J O L S' build bad_letter.txt
expect 2 "line 20: a full row" build full_row.txt
expect 2 "line 20: missing, a stack has 20 lines" build nineteen.txt

# ---------------------------------------------------------------- files: status 1
expect 1 'cannot open "missing.log"' pc missing.log
expect 1 'cannot read "a_directory"' pc a_directory
expect 1 'cannot open "missing.txt"' build missing.txt
expect 1 'cannot create "a_directory/no/answer.log"' -longboi -o a_directory/no/answer.log pc bars.log
[ ! -e a_directory/no ] || fail "a failed -o left something behind"

# ---------------------------------------------------------------- no answer: status 3
# From an empty playfield, 4 blocks cannot add up to full rows, and 5 long bars cannot fill 2.
expect 3 "no perfect clear within 4 blocks" -max-blocks 4 pc empty.log
expect 3 "no perfect clear within 9 blocks" -longboi -max-blocks 9 pc empty.log
expect 3 "no log that builds the target without clearing a row within 10 blocks" build two_cells.txt
expect 3 "no log that builds the target without clearing a row within 10 blocks" -tgirl build wrong_t.txt

# ---------------------------------------------------------------- out of time: status 4
expect 4 "out of time after" -longboi -time-limit 0.000001 pc empty.log
[[ "$err" == *"no perfect clear with up to 9 blocks; stopped while searching 10 blocks"* ]] ||
  fail "the time limit does not say how far it got: $err"

# ---------------------------------------------------------------- answers: status 0
# A perfect clear from the end of the log and from -at 21 (after the first bar): the answer is
# one line, and -o writes the log's first bytes and then the answer, which morvat-replay carries
# out to an empty playfield.
empty_rows=$(for _ in $(seq 20); do echo ..........; done)
for at in "" 21; do
  expect 0 "placements searched" -longboi ${at:+-at $at} -o answer.log pc bars.log
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "pc -at '$at': stdout is not one line: $out"
  [[ "$out" =~ ^[WASDXZC]+S$ ]] || fail "pc -at '$at': answer \"$out\""
  prefix=$(head -c "${at:-42}" bars.log)
  [ "$(cat answer.log)" = "$prefix$out" ] || fail "pc -at '$at': -o wrote $(cat answer.log)"
  report=$("$replay" -longboi answer.log)
  [ "$(printf '%s\n' "$report" | tail -n 20)" = "$empty_rows" ] || fail "pc -at '$at' does not clear: $report"
  [ "$(printf '%s\n' "$report" | awk '$1 == "move_count" { print $2 }')" = "$(wc -c <answer.log)" ] ||
    fail "pc -at '$at': a byte of the answer did not take effect"
  # The blocks of the summary are the locks the answer adds to the log's.
  blocks=$(sed -n 's/.*: \([0-9]*\) blocks, .*/\1/p' <<<"$err")
  locks_before=$("$replay" -longboi -pieces -at "${at:-42}" bars.log | tail -n +2 | wc -l)
  locks_after=$("$replay" -longboi -pieces answer.log | tail -n +2 | wc -l)
  [ "$locks_after" -eq $((locks_before + blocks)) ] ||
    fail "pc -at '$at': the summary's $blocks blocks, $locks_before locks before, $locks_after after"
done

# Bytes in the log that did nothing (a lower-case letter, a blocked move) are kept by -o.
{ printf 'qAAAAAA'; head -c 42 bars.log | tail -c 39; } >noisy.log
expect 0 "placements searched" -longboi -o noisy_answer.log pc noisy.log
[ "$(cat noisy_answer.log)" = "$(cat noisy.log)$out" ] || fail "noisy.log: -o wrote $(cat noisy_answer.log)"
[ "$("$replay" -longboi noisy_answer.log | tail -n 20)" = "$empty_rows" ] || fail "noisy.log does not clear"

# A stack of three blocks, letters and any-block cells, built from the start of a game: the
# cells marked # take the shape of a Z, the third block of the cycle.
target_with_bottom "IIIITTT.##" | sed '19s/.*/.....T.##./' >stack.txt
expect 0 "placements searched" -o built.log build stack.txt
[ "$(cat built.log)" = "$out" ] || fail "build -o wrote $(cat built.log), printed $out"
rows=$("$replay" built.log | tail -n 20)
[ "$(printf '%s\n' "$rows" | tail -n 2)" = "$(printf '.....T.ZZ.\nIIIITTT.ZZ')" ] || fail "build does not give the target: $rows"
[ "$(printf '%s\n' "$rows" | head -n 18 | tr -d '.\n')" = "" ] || fail "build fills more than the target: $rows"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
