#!/usr/bin/env bash
# Installs pinned npm packages for the browser tests and the web figures (never for the site)
# into a cache outside the clone, once per set of versions, and prints the folder that holds
# their node_modules/ on stdout (progress goes to stderr).
#
#   bash tools/web-npm.sh axe-core@4.14.1 [lighthouse@12.2.3 ...]    exact versions only
set -euo pipefail
# shellcheck source=tools/lib.sh
source "$(dirname "$0")/lib.sh"

if [ $# -eq 0 ]; then
  echo "usage: bash tools/web-npm.sh NAME@VERSION..." >&2
  exit 2
fi
for package in "$@"; do
  if ! [[ $package =~ ^(@[a-z0-9._-]+/)?[a-z0-9._-]+@[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "web-npm: \"$package\" is not NAME@MAJOR.MINOR.PATCH" >&2
    exit 2
  fi
done
if ! command -v npm >/dev/null; then
  install_packages nodejs npm >&2
fi

cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/morvat-quob
folder=$cache_root/npm-$(printf '%s\n' "$@" | sort | tr '\n/@' '_+-' | sed 's/_$//')
if [ -f "$folder/done" ]; then
  echo "$folder"
  exit 0
fi
echo "Installing $* from npm into $folder (once)" >&2
rm -rf "$folder.partial"
mkdir -p "$folder.partial"
(cd "$folder.partial" && echo '{"private": true}' >package.json &&
  npm install --no-audit --no-fund --save-exact --loglevel=error "$@" >&2)
touch "$folder.partial/done"
rm -rf "$folder"
mv "$folder.partial" "$folder"
echo "$folder"
