#!/usr/bin/env bash
# Builds everything in build/ and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZD_TESTS=OFF >/dev/null
cmake --build build
echo "Built build/shell/Zelvodumaris (the desktop program) and build/cli/zelvo-sync (run it with --help)."
exec build/shell/Zelvodumaris "$@"
