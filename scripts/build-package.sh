#!/usr/bin/env bash
# Builds the Debian package: installs what building it needs and is missing (not what the tests
# need), builds a release for /usr in build-package/ and writes
# build-package/finger-wumble_<version>-<revision>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF
cmake --build build-package --target package
ls build-package/finger-wumble_*.deb
