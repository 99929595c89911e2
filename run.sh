#!/usr/bin/env bash
# Installs what is missing, builds Finger Wumble and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh build run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target finger-wumble
exec build/src/finger-wumble "$@"
