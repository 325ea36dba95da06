#!/usr/bin/env bash
# Makes the release packages from a Release build in build-package/, with Debian's hardening
# flags (dpkg-buildflags): the Debian package morvat-quob_VERSION_ARCH.deb (installs to /usr,
# the programs in /usr/games) and morvat-quob-VERSION-Linux.tar.gz (a tree that runs
# wherever it is unpacked), then checks the .deb with lintian. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh test
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake --preset package >/dev/null
cmake --build --preset package -j"$(nproc)"
(cd build-package && cpack -G "DEB;TGZ")
lintian --fail-on error,warning --info --display-info build-package/morvat-quob_*.deb
echo "Packages:"
ls -l build-package/morvat-quob_*.deb build-package/morvat-quob-*.tar.gz
