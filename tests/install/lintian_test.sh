#!/usr/bin/env bash
# lintian on the Debian package in PACKAGE_DIR: no error and no warning (informational tags
# are printed, not counted).
#
#   lintian_test.sh PACKAGE_DIR
set -uo pipefail
shopt -s nullglob
packages=("$1"/morvat-quob_*.deb)
[ ${#packages[@]} -eq 1 ] || { echo "FAIL: expected one package in $1, found ${#packages[@]}" >&2; exit 1; }
lintian --fail-on error,warning --info --display-info "${packages[0]}"
status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: lintian ended with status $status (errors, warnings, or lintian failed)" >&2
  exit 1
fi
echo "lintian: no errors, no warnings"
