#!/usr/bin/env bash
# Renews docs/screenshot.png: the main window after a finger query, under a virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build --target window-screenshot
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24" build/tools/window-screenshot docs/screenshot.png
echo "wrote docs/screenshot.png"
