#!/usr/bin/env bash
# A sample of ten puzzles of the daily list as the site ships it, through the programs: the
# answer that proved each par is a result of it in exactly its par (morvat-replay -puzzle, as
# anyone checks a result), and morvat-solve par proves the par again. (Every puzzle of the list
# is checked the first way by tests/unit/solve/daily_list_test.cpp.) The sample changes with the
# day of the year (DAILY_SAMPLE_SEED sets it), so that in time every puzzle is proved again.
#   daily_test.sh MORVAT_SOLVE MORVAT_REPLAY LIST ANSWERS
set -uo pipefail
solve=$(readlink -f "$1")
replay=$(readlink -f "$2")
list=$(readlink -f "$3")
answers=$(readlink -f "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The list's paragraphs: its header, then one puzzle each, blank lines between.
awk 'BEGIN { RS = "" } NR == 1 { next } { print > sprintf("puzzle-%04d.txt", NR - 1) }' "$list"
puzzles=(puzzle-*.txt)
count=${#puzzles[@]}
[ "$count" -ge 10 ] && [ "$(wc -l <"$answers")" -eq "$count" ] || fail "$count puzzles, $(wc -l <"$answers") answers"

# The bytes of a puzzle's start (base64url without padding).
start_of() {
  local encoded
  encoded=$(sed -n 's/^start: //p' "$1")
  while [ $((${#encoded} % 4)) -ne 0 ]; do encoded+="="; done
  printf '%s' "$encoded" | tr -- '-_' '+/' | base64 -d
}

seed=${DAILY_SAMPLE_SEED:-$((10#$(date +%j)))}
mapfile -t sample < <(awk -v n="$count" -v seed="$seed" 'BEGIN {
  srand(seed); while (k < 10) { i = int(rand() * n) + 1; if (!(i in taken)) { taken[i] = 1; print i; k++ } } }')
started=$(date +%s.%N)
for i in "${sample[@]}"; do
  puzzle=$(printf 'puzzle-%04d.txt' "$i")
  par=$(sed -n 's/^par: //p' "$puzzle")
  [ -n "$par" ] || { fail "$puzzle has no proven par"; continue; }
  { start_of "$puzzle"; sed -n "${i}p" "$answers" | tr -d '\n'; } >result.log
  line=$("$replay" -puzzle "$puzzle" result.log 2>&1)
  status=$?
  [ "$status" -eq 0 ] && [ "$line" = "Solved in ${par/, / and } (par $par)." ] ||
    fail "$puzzle (par $par): morvat-replay -puzzle said \"$line\", status $status"
  "$solve" -threads 2 par "$puzzle" >/dev/null 2>err.txt
  status=$?
  [ "$status" -eq 0 ] && grep -qx "par: $par" err.txt || fail "$puzzle: morvat-solve par, status $status: $(tail -n 2 err.txt)"
done
echo "sample $seed (puzzles ${sample[*]}) checked and proved again in $(echo "$(date +%s.%N) - $started" | bc) s"

[ "$failures" -eq 0 ] && echo "the sample is sound"
exit "$failures"
