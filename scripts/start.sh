#!/usr/bin/env bash
# Builds everything in build/ and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_TESTS=OFF >/dev/null
cmake --build build
if [ -x build/gui/Zelvodumaris ]; then
  exec build/gui/Zelvodumaris "$@"
fi
echo "Built: build/cli/zelvo-sync (command-line mirror tool; run it with --help)."
