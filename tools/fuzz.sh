#!/usr/bin/env bash
# Builds the fuzz targets of tests/fuzz/ with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (CMake preset "fuzz"), and runs each for its share of SECONDS,
# one after the other, from seeds made here and the corpus earlier runs grew. Exits non-zero
# as soon as a target finds a fault; the input that failed is kept in build-fuzz/.
#
#   bash tools/fuzz.sh [SECONDS] [TARGET...]     (default 600 s over every target)
#
# The shares go where faults can hide in the most states:
#   replay_fuzz         25%  any log through the rules, checked after every byte, replayed again
#   log_index_fuzz      20%  the viewer's seeks against a straight replay
#   solve_fuzz          20%  the solver on short logs (20 ms a search), answers checked by the rules
#   picture_files_fuzz  15%  PNG and GIF files of any picture, decoded again
#   options_fuzz        10%  every program's command line (morvat-solve's fenced in a directory)
#   target_fuzz          5%  morvat-solve's TARGET text
#   puzzle_fuzz          5%  a puzzle file's text, and its start and a few commands on the rules
# Given TARGETs, SECONDS is shared among those alone.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
out=build-fuzz

declare -A share=([replay_fuzz]=25 [log_index_fuzz]=20 [solve_fuzz]=20 [picture_files_fuzz]=15 [options_fuzz]=10
  [target_fuzz]=5 [puzzle_fuzz]=5)
declare -A flags=(
  [replay_fuzz]="-max_len=4096"
  [log_index_fuzz]="-max_len=20000"
  [solve_fuzz]="-max_len=66"
  [picture_files_fuzz]="-max_len=8192"
  [options_fuzz]="-max_len=512 -close_fd_mask=3"
  [target_fuzz]="-max_len=512"
  [puzzle_fuzz]="-max_len=1024"
)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(replay_fuzz log_index_fuzz solve_fuzz picture_files_fuzz options_fuzz target_fuzz puzzle_fuzz)
fi
total_share=0
for target in "${targets[@]}"; do
  [ -n "${share[$target]:-}" ] || { echo "fuzz: no target \"$target\"" >&2; exit 2; }
  total_share=$((total_share + share[$target]))
done

bash tools/install-deps.sh test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

# ---------------------------------------------------------------- seeds

seed() { # target name, then the bytes on stdin
  mkdir -p "$out/seeds/$1"
  cat >"$out/seeds/$1/$2"
}

make_seeds() {
  rm -rf "$out/seeds"
  local log name options code
  for log in tests/data/*.log; do
    name=$(basename "$log" .log)
    options=$(cat "tests/data/$name.options" 2>/dev/null || true)
    case "$options" in -longboi) code='\001' ;; -tgirl) code='\002' ;; *) code='\000' ;; esac
    # The replay: the block options and a zero byte before the log.
    { if [ -n "$options" ]; then printf '%s\0' "$options"; fi; cat "$log"; } | seed replay_fuzz "$name"
    # Seeks: four of them, spread over the log.
    { printf '%b\004\001\000\000\040\000\000\100\000\000\377\377\377' "$code"; cat "$log"; } | seed log_index_fuzz "$name"
    # The solver: a perfect clear, then a build, from the log's first 64 bytes.
    { printf '%b\004' "$code"; head -c 64 "$log"; } | seed solve_fuzz "pc-$name"
    { printf '%b\005' "$code"; head -c 64 "$log"; } | seed solve_fuzz "build-$name"
    # Pictures: the log's bytes read as sizes, palette and pixels.
    seed picture_files_fuzz "$name" <"$log"
  done
  printf '\000-tgirl\000-fps=30\000-fullscreen' | seed options_fuzz game
  printf '\001-pieces\000-at\00012\000-gif\000g.gif\000-every\0002\000a.log' | seed options_fuzz replay
  printf '\002-longboi\000-play\000-fps=120\000a.log' | seed options_fuzz view
  printf '\003pc\000a.log\000-at\00022' | seed options_fuzz solve-pc
  printf '\003-o\000b.log\000build\000t.txt' | seed options_fuzz solve-build
  { for _ in $(seq 19); do echo ..........; done; echo IIII......; } | seed target_fuzz one-row
  { for _ in $(seq 17); do echo ..........; done; printf '#.........\nTT.....OO.\nLTJ.S..OOZ\n'; } | seed target_fuzz letters
  seed puzzle_fuzz on-the-bar <tests/data/on_the_bar.txt
  # The first puzzle of each goal in the daily list.
  awk 'BEGIN { RS = "" } NR > 1 && NR <= 4 { print > sprintf("'"$out"'/seeds/puzzle_fuzz/daily-%d", NR - 1) }' web/daily.txt
}

# ---------------------------------------------------------------- the runs

make_seeds
for target in "${targets[@]}"; do
  time_for=$((seconds * share[$target] / total_share))
  [ "$time_for" -ge 1 ] || time_for=1
  mkdir -p "$out/corpus/$target"
  echo "fuzz: $target for $time_for s"
  status=0
  # Whole paths: a target may change its working directory (options_fuzz does).
  here=$PWD/$out
  # shellcheck disable=SC2086
  "$here/$target" -max_total_time="$time_for" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    ${flags[$target]} -artifact_prefix="$here/$target-" "$here/corpus/$target" "$here/seeds/$target" \
    >"$out/$target.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$out/$target.log"
    echo "fuzz: $target FAILED (status $status); the input that failed is in $out/$target-*, the log in" \
      "$out/$target.log" >&2
    exit "$status"
  fi
  grep -E "^stat::(number_of_executed_units|average_exec_per_sec|new_units_added)" "$out/$target.log" |
    sed "s/^/  /" || true
done
echo "fuzz: passed"
