#!/bin/sh
# Replays one recorded game with morvat-replay and checks the report against NAME.expected.
# A recorded game replays to itself, so the log the checker writes must equal the input.
#   check_replay.sh MORVAT_REPLAY NAME.log
# Block options for the replay come from NAME.options when it exists (e.g. "-tgirl").
set -eu
checker=$1
log=$2
base=${log%.log}
options=""
if [ -f "$base.options" ]; then
  options=$(cat "$base.options")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2086 # the options are separate words
"$checker" $options -o "$work/recorded.txt" "$log" > "$work/report.txt"
if ! cmp -s "$base.expected" "$work/report.txt"; then
  echo "report of $log differs from $base.expected:"
  diff "$base.expected" "$work/report.txt" || true
  exit 1
fi
if ! cmp "$log" "$work/recorded.txt"; then
  echo "the log re-recorded from $log differs from it"
  exit 1
fi
echo "$log: report and re-recorded log as expected"
