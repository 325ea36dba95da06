#!/usr/bin/env bash
# morvat-solve as a program: its usage errors, its files, its exit statuses, its options, the
# signals that stop it, and its answers carried out by morvat-replay.
#   morvat_solve_test.sh MORVAT_SOLVE MORVAT_REPLAY
set -uo pipefail
# shellcheck source=tests/test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
solve=$(readlink -f "$1")
replay=$(readlink -f "$2")
data=$(readlink -f "$(dirname "$0")/../data")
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

# A stack picture: empty rows, then the bottom rows given.
target_with_bottom() {
  for _ in $(seq $((20 - $#))); do echo ..........; done
  for row in "$@"; do echo "$row"; done
}

# The log replayed by morvat-replay leaves an empty playfield, every byte taking effect.
clears_by_replay() { # OPTIONS... LOG
  local report
  report=$("$replay" "$@")
  [ "$(printf '%s\n' "$report" | tail -n 20)" = "$empty_rows" ] &&
    [ "$(printf '%s\n' "$report" | awk '$1 == "move_count" { print $2 }')" = "$(wc -c <"${!#}")" ]
}
empty_rows=$(for _ in $(seq 20); do echo ..........; done)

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
expect 2 "no FILE given" pc
expect 2 "no TARGET given" build
expect 2 'one FILE only, not also "empty.log"' pc empty.log empty.log
expect 2 "-at needs a number of bytes" pc empty.log -at
expect 2 '-at needs a number of bytes, not "-1"' -at -1 pc empty.log
expect 2 '-at 43 is beyond the end of "bars.log", which has 42 bytes' -at 43 pc bars.log
expect 2 "-at is for pc" -at 0 build two_cells.txt
expect 2 'from 1 to 30, not "0"' -max-blocks 0 pc empty.log
expect 2 'from 1 to 30, not "31"' -max-blocks 31 pc empty.log
expect 2 'from 1 to 30, not "ten"' -max-blocks ten pc empty.log
expect 2 'above 0 and at most 1000000000, not "0"' -time-limit 0 pc empty.log
expect 2 'above 0 and at most 1000000000, not "1s"' -time-limit 1s pc empty.log
expect 2 'above 0 and at most 1000000000, not "1e10"' -time-limit 1e10 pc empty.log
expect 2 'from 1 to 1000, not "0"' -all 0 pc empty.log
expect 2 "-clears is for build" -clears pc empty.log
expect 2 '-link-base needs an address without spaces' -link-base 'a b' pc empty.log
expect 2 "line 5: 5 characters, a row has 10" build short_line.txt
expect 2 'line 8: "x" is none of . # + I T Z J O L S' build bad_letter.txt
expect 2 "line 20: a full row" build full_row.txt
expect 2 "line 20: missing, a stack has 20 rows" build nineteen.txt
head -c 5000 /dev/zero | tr '\0' '.' >long_target.txt
expect 2 'TARGET "long_target.txt" is longer than 4096 bytes' build long_target.txt
# An output that is the input, by any name, is refused before anything is read or written.
ln -s bars.log bars_link.log
ln bars.log bars_hard.log
expect 2 '-o "bars_link.log" is the same file as FILE "bars.log", which it would replace' -longboi -o bars_link.log pc bars.log
expect 2 '-o "bars_hard.log" is the same file as FILE "bars.log"' -longboi -o bars_hard.log pc bars.log
cmp -s bars.log bars_hard.log || fail "a refused -o changed its input"
target_with_bottom ".........." >empty_target.txt
cp empty_target.txt same_target.txt
expect 2 'is the same file as TARGET "same_target.txt"' -o same_target.txt build same_target.txt

# -h and --help: the usage on stdout, status 0.
for help in -h --help; do
  run "$help"
  [ "$status" -eq 0 ] && [[ "$out" == *"usage: morvat-solve"* ]] && [[ "$out" == *"-time-limit S"* ]] ||
    fail "$help: status $status, stdout $out"
done

# ---------------------------------------------------------------- files: status 1
expect 1 'cannot open "missing.log"' pc missing.log
expect 1 'cannot read "a_directory"' pc a_directory
expect 1 'cannot open "missing.txt"' build missing.txt
# OUT that cannot be written is found before the search: the time limit of a day never runs.
expect 1 'cannot write "a_directory/no/answer.log": No such file or directory' -time-limit 86400 -o a_directory/no/answer.log pc empty.log
[ ! -e a_directory/no ] || fail "a failed -o left something behind"
[[ "$err" != *"placements"* ]] || fail "-o into a missing directory searched first: $err"
# A FILE longer than a move log can be is refused without reading it.
truncate -s 2147483648 huge.log
expect 1 'cannot read "huge.log": longer than the 2147483647 bytes a move log holds' pc huge.log
# Only the first N bytes of FILE are read with -at: an endless one is no trouble then.
expect 3 "no perfect clear within 4 blocks" -at 100000 -max-blocks 4 pc /dev/zero
# OUT that fails at the end (a full disk): the answer is on stdout all the same, and the status 1.
run -longboi -o /dev/full pc bars.log
[ "$status" -eq 1 ] && [[ "$out" =~ ^[WASDXZC]+S$ ]] && [[ "$err" == *'cannot write "/dev/full"'* ]] ||
  fail "-o /dev/full: status $status, stdout \"$out\", stderr $err"

# ---------------------------------------------------------------- no answer: status 3
# From an empty playfield, 4 blocks cannot add up to full rows, and 5 long bars cannot fill 2.
expect 3 "no perfect clear within 4 blocks" -max-blocks 4 pc empty.log
# The first answer the search makes, and the only one: one block.
expect 3 "no perfect clear within 1 block " -max-blocks 1 pc empty.log
expect 3 "no perfect clear within 9 blocks" -longboi -max-blocks 9 pc empty.log
expect 3 "no log that builds the target without clearing a row within 10 blocks" build two_cells.txt
expect 3 "no log that builds the target without clearing a row within 10 blocks" -tgirl build wrong_t.txt

# ---------------------------------------------------------------- out of time: status 4
expect 4 "out of time after" -time-limit 0.000001 pc empty.log
[[ "$err" == *"no perfect clear with up to 9 blocks; stopped while searching 10 blocks"* ]] ||
  fail "the time limit does not say how far it got: $err"
# The longest time limit is accepted (a search that ends at once shows it).
expect 3 "no perfect clear within 4 blocks" -time-limit 1e9 -max-blocks 4 pc empty.log

# ---------------------------------------------------------------- stopped by a signal: status 4
# Ctrl-C or SIGTERM stops the search as the time limit does: the best answer so far is checked,
# printed and written to OUT. The search of the default cycle finds a first answer at once and
# takes long to prove the fewest bytes; the signal goes once an answer is told on stderr.
for signal in INT TERM; do
  rm -f stopped.log "$work/err" # what is waited for must come from this run
  # A background job of a script starts with SIGINT ignored; env gives it its default back.
  env --default-signal=INT "$solve" -o stopped.log pc empty.log >"$work/out" 2>"$work/err" &
  pid=$!
  if wait_for_state 120 grep -q "found 10 blocks" "$work/err"; then
    kill -s "$signal" "$pid"
  else
    fail "SIG$signal: no answer was told within 120 s"
    kill "$pid"
  fi
  wait "$pid"
  status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  [ "$status" -eq 4 ] || fail "SIG$signal: status $status, expected 4 ($err)"
  [[ "$err" == *"stopped after"*"stopped while searching 10 blocks"*"the best so far: 10 blocks"* ]] ||
    fail "SIG$signal: stderr $err"
  [[ "$out" =~ ^[WASDXZC]+S$ ]] || fail "SIG$signal: stdout \"$out\""
  [ "$(cat stopped.log 2>/dev/null)" = "$out" ] || fail "SIG$signal: -o did not get the answer"
  clears_by_replay stopped.log || fail "SIG$signal: the answer does not clear"
  ls .stopped.log.* >/dev/null 2>&1 && fail "SIG$signal: a temporary was left beside OUT"
done

# Started with SIGHUP and SIGINT ignored (nohup, a script's background job), the search lives
# through them, and SIGTERM, left to it, still stops it. (Were they caught, SIGHUP would stop the
# search and SIGINT, a second signal, end the program at once with status 130.)
rm -f "$work/err"
sh -c 'trap "" HUP INT; exec "$0" "$@"' "$solve" pc empty.log >"$work/out" 2>"$work/err" &
pid=$!
if wait_for_state 120 grep -q "found 10 blocks" "$work/err"; then
  kill -s HUP "$pid"
  kill -s INT "$pid"
  kill -s TERM "$pid"
else
  fail "ignored signals: no answer was told within 120 s"
  kill "$pid"
fi
wait "$pid"
status=$?
err=$(cat "$work/err")
[ "$status" -eq 4 ] || fail "ignored HUP and INT, then TERM: status $status, expected 4 ($err)"
[[ "$err" == *"stopped after"*"the best so far: 10 blocks"* ]] || fail "ignored HUP and INT, then TERM: stderr $err"

# ---------------------------------------------------------------- memory and threads: status 1
# Under an address-space limit, from too small for the search to enough for it, on one thread and
# on several (each thread takes a stack and an arena of the allocator): either the answer, or a
# message and status 1; never an abort, never a temporary beside OUT, and OUT as it was unless
# the answer came whole. Where the limit falls in a run depends on the threads' timing, so
# every outcome is allowed at every limit.
cp "$data/holds_and_clear.log" holds.log # a search of a fraction of a second
limits=(30 60 100 150 200 300 400 600)
if grep -q __asan_init "$solve"; then
  # AddressSanitizer maps terabytes of shadow memory at the start: no address-space limit holds it.
  echo "SKIPPED: the address-space limits (a sanitized morvat-solve cannot start under one)"
  limits=()
fi
for threads in 1 8 64; do
  for megabytes in "${limits[@]}"; do
    printf 'the old answer' >limited.log
    status=0
    prlimit --as=$((megabytes << 20)) "$solve" -threads "$threads" -max-blocks 10 -o limited.log pc holds.log \
      >"$work/out" 2>"$work/err" || status=$?
    what="-threads $threads under $megabytes MiB"
    err=$(cat "$work/err")
    case $status in
    0)
      clears_by_replay limited.log || fail "$what: the answer does not clear"
      [ "$(head -c 2 limited.log)" = "[C" ] || fail "$what: OUT does not begin with FILE"
      ;;
    1)
      [[ "$err" == *"morvat-solve: cannot start $threads threads: "* || "$err" == *"morvat-solve: not enough "*" for the search to go on"* ]] ||
        fail "$what: status 1 without a message: $err"
      [ "$(cat limited.log)" = "the old answer" ] || fail "$what: status 1 changed OUT"
      ;;
    *) fail "$what: status $status ($err)" ;;
    esac
    [[ "$err" != *"terminate called"* ]] || fail "$what: $err"
    ls .limited.log.* >/dev/null 2>&1 && fail "$what: a temporary was left beside OUT"
  done
done

# ---------------------------------------------------------------- answers: status 0
# A perfect clear from the end of the log and from -at 21 (after the first bar): the answer is
# one line, and -o writes the log's first bytes and then the answer, which morvat-replay carries
# out to an empty playfield.
for at in "" 21; do
  expect 0 "placements searched" -longboi ${at:+-at $at} -o answer.log pc bars.log
  [ "$(wc -l <"$work/out")" -eq 1 ] || fail "pc -at '$at': stdout is not one line: $out"
  [[ "$out" =~ ^[WASDXZC]+S$ ]] || fail "pc -at '$at': answer \"$out\""
  prefix=$(head -c "${at:-42}" bars.log)
  [ "$(cat answer.log)" = "$prefix$out" ] || fail "pc -at '$at': -o wrote $(cat answer.log)"
  clears_by_replay -longboi answer.log || fail "pc -at '$at' does not clear, or a byte did nothing"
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
[[ "$err" == *"note: 3 command bytes of the 46"* ]] || fail "noisy.log: the blocked moves are not noted: $err"

# A stack of three blocks, letters and any-block cells, built from the start of a game: the
# cells marked # take the shape of a Z, the third block of the cycle.
target_with_bottom "IIIITTT.##" | sed '19s/.*/.....T.##./' >stack.txt
expect 0 "placements searched" -o built.log build stack.txt
[ "$(cat built.log)" = "$out" ] || fail "build -o wrote $(cat built.log), printed $out"
rows=$("$replay" built.log | tail -n 20)
[ "$(printf '%s\n' "$rows" | tail -n 2)" = "$(printf '.....T.ZZ.\nIIIITTT.ZZ')" ] || fail "build does not give the target: $rows"
[ "$(printf '%s\n' "$rows" | head -n 18 | tr -d '.\n')" = "" ] || fail "build fills more than the target: $rows"

# -no-hold: the # cells take the Z without holding, and an answer has no C.
expect 0 "3 blocks" -no-hold build stack.txt
[[ "$out" != *C* ]] || fail "-no-hold: the answer holds: $out"

# TARGET as morvat-replay prints it, report lines and all, and with blank lines after it.
"$replay" built.log >replay_report.txt
printf '\n\n' >>replay_report.txt
expect 0 "3 blocks" build replay_report.txt
# An empty target: the empty log builds it.
expect 0 "0 blocks, 0 bytes" -o empty_answer.log build empty_target.txt
[ "$out" = "" ] && [ "$(wc -l <"$work/out")" -eq 1 ] || fail "the empty target's answer is not an empty line: $out"
[ -f empty_answer.log ] && [ ! -s empty_answer.log ] || fail "-o of the empty answer is no empty file"
# Optional cells: the long bar lies on the I cells; the + cells stay empty or take other blocks.
target_with_bottom "+++IIII+++" >optional.txt
expect 0 "1 block," -longboi build optional.txt
# Two cells of long bars on the floor take eight bars and three rows cleared on the way.
target_with_bottom "II........" >two_bar_cells.txt
expect 3 "no log that builds the target without clearing a row within 8 blocks" -longboi -max-blocks 8 build two_bar_cells.txt
expect 0 "8 blocks" -longboi -clears -max-blocks 8 -o two_bar_cells.log build two_bar_cells.txt
[ "$("$replay" -longboi two_bar_cells.log | tail -n 20)" = "$(cat two_bar_cells.txt)" ] ||
  fail "-clears: the answer does not build the target"

# ---------------------------------------------------------------- from a block mid-block
# A game of T blocks ended in the middle of a block, resting near the stack: the fewest bytes
# begin with moves up, which the search once allowed only far above the stack (121 bytes).
printf '%s' SSSSSSSSSSSSSSSSSSASSSSSSSSSSSSSSSSSXXSSSSSSSSSSSSSSSSDZZSSSSSSSSSSSSSSSSDDDSDZDSSSZZSASSDDXDSSDSSSSXDXSSSSXS >mid_block.log
expect 0 "6 blocks, 119 bytes" -tgirl -o mid_block_answer.log pc mid_block.log
clears_by_replay -tgirl mid_block_answer.log || fail "mid_block.log: the answer does not clear"
# Without W the fewest bytes are more.
expect 0 "6 blocks, 12" -tgirl -no-up pc mid_block.log
[[ "$out" != *W* ]] || fail "-no-up: the answer moves up: $out"

# The block options the log was played with: a NAME.options file beside NAME.log names them, and
# command bytes that do nothing under the options searched hint at others.
echo -tgirl >mid_block.options
expect 3 '"mid_block.options" says the game was played with -tgirl; this search uses every block in turn' \
  -max-blocks 5 pc mid_block.log
[[ "$err" == *"note: 7 command bytes of the 109 of \"mid_block.log\" carried out did nothing with every block in turn"* ]] ||
  fail "no note of the bytes that did nothing: $err"
run -tgirl -max-blocks 6 pc mid_block.log
[[ "$err" != *warning* && "$err" != *note:* && "$err" == *"blocks: -tgirl"* ]] || fail "-tgirl with its .options: $err"

# ---------------------------------------------------------------- more answers, constraints, links
# -all 3: three different answers, fewest bytes first, each a perfect clear.
expect 0 "3 answers with 8 blocks, 157 bytes each" -longboi -all 3 pc bars.log
[ "$(grep -c ': found ' <<<"$err")" -eq 1 ] || fail "-all 3: an answer no better than the first was told: $err"
[ "$(printf '%s\n' "$out" | sort -u | wc -l)" -eq 3 ] || fail "-all 3: not three different answers: $out"
previous=0
while read -r answer; do
  [ "${#answer}" -ge "$previous" ] || fail "-all 3: not fewest bytes first: $out"
  previous=${#answer}
  { cat bars.log; printf '%s' "$answer"; } >all_answer.log
  clears_by_replay -longboi all_answer.log || fail "-all 3: $answer does not clear"
done <<<"$out"
# -link: the viewer's link to the whole log, opened where the answer starts.
expect 0 "placements searched" -tgirl -link pc mid_block.log
link_pattern='^view\.html#log=([A-Za-z0-9_-]+)&blocks=tgirl&at=109$'
if [[ "$out" =~ $link_pattern ]]; then
  encoded=${BASH_REMATCH[1]}
  while [ $((${#encoded} % 4)) -ne 0 ]; do encoded+="="; done
  printf '%s' "$encoded" | tr -- '-_' '+/' | base64 -d >linked.log
  clears_by_replay -tgirl linked.log || fail "-link: the log in the link does not clear"
  cmp -s <(head -c 109 linked.log) mid_block.log || fail "-link: the link's log does not begin with FILE"
else
  fail "-link: $out"
fi
expect 0 "placements searched" -longboi -link-base https://example.org/morvat pc bars.log
[[ "$out" == "https://example.org/morvat/view.html#log="*"&blocks=longboi&at=42" ]] || fail "-link-base: $out"

# ---------------------------------------------------------------- par: a puzzle's
# A puzzle of long bars: the two bars of bars.log lie at its start; the goal is a row cleared.
puzzle_with() { # LINES... after the first
  printf 'morvat-quob puzzle 1\n'
  printf '%s\n' "$@"
}
bars_start="start: $(base64 -w0 bars.log | tr '+/' '-_' | tr -d '=')"
puzzle_with "blocks: longboi" "$bars_start" "goal: clear 1" >row.txt
puzzle_with "blocks: longboi" "$bars_start" "goal: clear 1" "speed: fast" >unknown_line.txt
puzzle_with "blocks: longboi" "start: cQ" "goal: clear 1" >no_start.txt
{ puzzle_with "blocks: longboi" "goal: perfect-clear"; head -c 70000 /dev/zero | tr '\0' '#'; } >long_puzzle.txt
expect 2 "-longboi and -tgirl are for pc and build: a puzzle names its blocks" -longboi par row.txt
expect 2 "-at is for pc: a puzzle begins where its start ends" -at 0 par row.txt
expect 2 '-no-hold is for pc and build: a puzzle says "hold: no"' -no-hold par row.txt
expect 2 '-no-up is for pc and build: a puzzle says "up: no"' -no-up par row.txt
expect 2 '-clears is for build: a puzzle says "clears: yes"' -clears par row.txt
expect 2 'puzzle "unknown_line.txt", line 5: unknown line "speed: fast"' par unknown_line.txt
expect 2 'puzzle "no_start.txt": byte 1 of the start does nothing with the puzzle'"'"'s blocks (longboi)' par no_start.txt
expect 2 'puzzle "long_puzzle.txt" is longer than 65536 bytes' par long_puzzle.txt
expect 1 'cannot open "missing.txt"' par missing.txt
expect 2 'unknown command "solve": it is pc, build or par' solve empty.log

# The par proven: the answer after the start on stdout, "par: ..." on stderr, and with -o the
# puzzle written back onto itself with its par line; the start and the answer are a result that
# morvat-replay -puzzle accepts.
cp row.txt row_before.txt
expect 0 "par: 2 blocks, 43 commands" -o row.txt par row.txt
[[ "$out" =~ ^[WASDXZC]+S$ ]] || fail "par: answer \"$out\""
[ "$(cat row.txt)" = "$(cat row_before.txt; echo 'par: 2 blocks, 43 commands')" ] || fail "par -o wrote $(cat row.txt)"
{ cat bars.log; printf '%s' "$out"; } >row_result.log
[ "$("$replay" -puzzle row.txt row_result.log)" = "Solved in 2 blocks and 43 commands (par 2 blocks, 43 commands)." ] ||
  fail "par: the answer is not a result of the puzzle"
# The puzzle's limits hold: within its max-blocks there may be none (FILE stays as it was), and
# without hold or W the answer has none.
puzzle_with "blocks: longboi" "$bars_start" "goal: clear 1" "max-blocks: 1" >one_block.txt
cp one_block.txt one_block_before.txt
expect 3 "no log that clears 1 row within 1 block" -o one_block.txt par one_block.txt
cmp -s one_block.txt one_block_before.txt || fail "par with no answer changed FILE"
puzzle_with "blocks: tgirl" "goal: perfect-clear" "hold: no" "up: no" "max-blocks: 10" >t_clear.txt
expect 0 "par: 10 blocks, 200 commands" -o t_par.txt par t_clear.txt # 199 with them
[[ "$out" != *C* && "$out" != *W* ]] || fail "par without hold and W: $out"
grep -qx "par: 10 blocks, 200 commands" t_par.txt || fail "par -o OUT: $(cat t_par.txt)"
# A search stopped before its end says so and writes best: (the fewest blocks are proven, not
# the commands): the default cycle's perfect clear from the start of a game.
puzzle_with "blocks: default" "goal: perfect-clear" >slow.txt
rm -f "$work/err"
env --default-signal=INT "$solve" -o slow_best.txt par slow.txt >"$work/out" 2>"$work/err" &
pid=$!
if wait_for_state 120 grep -q "found 10 blocks" "$work/err"; then
  kill -s INT "$pid"
else
  fail "par: no answer was told within 120 s"
  kill "$pid"
fi
wait "$pid"
status=$?
err=$(cat "$work/err")
[ "$status" -eq 4 ] || fail "par stopped: status $status ($err)"
best=$(grep -o '^best: 10 blocks, [0-9]* commands$' <<<"$err")
[ -n "$best" ] && grep -qx "$best" slow_best.txt || fail "par stopped: stderr $err, OUT $(cat slow_best.txt 2>/dev/null)"
grep -q '^par:' slow_best.txt && fail "par stopped wrote a par"

[ "$failures" -eq 0 ] && echo "all checks passed"
exit "$failures"
