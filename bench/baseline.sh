# shellcheck shell=bash
# The programs as they were, for the benchmarks that print each figure beside the same figure
# of an older tree in the same run (sourced, not run). BENCH_BASELINE names the commit: by
# default the tree before the rules' row masks, the streaming replay and the threaded GIFs;
# BENCH_BASELINE=none leaves the older figures out. The commit's files come from `git archive`
# into build-baseline/COMMIT/source/, and its Release build (with the bench helpers) goes to
# build-baseline/COMMIT/build/; both are reused by later runs.
baseline_commit=${BENCH_BASELINE:-2ad6a81}
baseline_dir=""

# Builds the given targets of the older tree; sets baseline_dir to its build folder, or leaves
# it empty (with a line saying why) when there is no older tree to measure.
build_baseline() {
  baseline_dir=""
  [ "$baseline_commit" = none ] && return 0
  local root commit dir
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  if ! commit=$(git -C "$root" rev-parse --short "$baseline_commit^{commit}" 2>/dev/null); then
    echo "(no commit \"$baseline_commit\" here: the figures before are left out)"
    return 0
  fi
  dir="$root/build-baseline/$commit"
  if [ ! -f "$dir/source/CMakeLists.txt" ]; then
    rm -rf "$dir/source"
    mkdir -p "$dir/source"
    git -C "$root" archive "$commit" | tar -x -C "$dir/source"
  fi
  if ! { cmake -S "$dir/source" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DMORVAT_BENCH=ON &&
    cmake --build "$dir/build" -j"${BENCH_JOBS:-$(nproc)}" --target "$@"; } >"$dir/build.log" 2>&1; then
    echo "(the older tree at $commit did not build, see $dir/build.log: the figures before are left out)"
    return 0
  fi
  baseline_dir="$dir/build"
}
