#!/usr/bin/env bash
# Folder browser figures: a pane expanding a folder of FOLDERS subfolders (time to the first rows,
# to all rows and to the last expand button, longest stall of the event loop), a folder on a
# mount whose server is stopped, and a burst of FILES file creations under a watched folder
# (notifications delivered, time to the last one).
#
#   bash bench/browser.sh [FOLDERS] [FILES]
#
# Built (Release) into build-bench; the trees go into a temporary folder under $ZD_BENCH_DIR
# (/tmp when unset).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=ON -DZD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j2 --target zd_browser_bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/zd_browser_bench" "${1:-10000}" "${2:-20000}"
