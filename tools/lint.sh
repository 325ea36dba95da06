#!/usr/bin/env bash
# The tree's habits, checked by the tools themselves: shellcheck over every shell script,
# clang-tidy over src/ (the files a build compiles, as its compile_commands.json lists them),
# and ESLint and Prettier, pinned from npm, over the pages' scripts, the browser tests and the
# web bench, and the subjects of the commits since the rule for them. tools/test.sh runs it
# after the build, --quick too. Exits non-zero on a finding.
#
#   bash tools/lint.sh [BUILD_DIR]      (default build/)
#   bash tools/lint.sh --fix-js         Prettier writes the scripts in its style, ESLint fixes what it can
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/lib.sh
source tools/lib.sh

eslint_version=eslint@10.17.0
js_tools=("$eslint_version" @eslint/js@10.0.1 globals@17.15.1 prettier@3.10.3)

# Every shell script of the tree: *.sh, the CI's script and the launcher's template.
shell_scripts() {
  git ls-files '*.sh' .ci/run packaging/morvat-quob.in
}

# The JavaScript of the tree: the pages, the browser tests, the web bench.
javascript_files() {
  git ls-files 'web/*.js' 'tests/web/*.mjs' 'bench/*.mjs' eslint.config.mjs
}

# The npm tools' folder; the configuration imports them from node_modules beside it, so the root
# gets a link to their node_modules (ignored by git).
js_tools_folder() {
  local folder
  folder=$(bash tools/web-npm.sh "${js_tools[@]}")
  ln -sfn "$folder/node_modules" node_modules
  echo "$folder"
}

if [ "${1:-}" = --fix-js ]; then
  folder=$(js_tools_folder)
  mapfile -t files < <(javascript_files)
  node "$folder/node_modules/prettier/bin/prettier.cjs" --log-level warn --write "${files[@]}"
  node "$folder/node_modules/eslint/bin/eslint.js" --fix "${files[@]}"
  exit 0
fi

build_dir=${1:-build}
status=0

mapfile -t scripts < <(shell_scripts)
if shellcheck -x "${scripts[@]}"; then
  echo "shellcheck: ${#scripts[@]} scripts, clean"
else
  status=1
fi

/usr/bin/python3 tools/clang_tidy_check.py "$build_dir" || status=1

folder=$(js_tools_folder)
mapfile -t files < <(javascript_files)
if node "$folder/node_modules/prettier/bin/prettier.cjs" --log-level warn --check "${files[@]}" &&
  node "$folder/node_modules/eslint/bin/eslint.js" --max-warnings 0 "${files[@]}"; then
  echo "prettier and eslint: ${#files[@]} files, clean"
else
  echo "Format with: bash tools/lint.sh --fix-js" >&2
  status=1
fi
# Commit subjects of at most 72 characters, from the commit that set the rule down on: older
# ones stay as they were written. A clone without that commit (a shallow one) skips the check.
rule_set_at=9e6b234
if git cat-file -e "$rule_set_at^{commit}" 2>/dev/null; then
  long=$(git log --format=%s "$rule_set_at..HEAD" | awk 'length($0) > 72')
  if [ -n "$long" ]; then
    printf 'commit subjects over 72 characters:\n%s\n' "$long" >&2
    status=1
  else
    echo "commit subjects: at most 72 characters since $rule_set_at"
  fi
fi
exit $status
