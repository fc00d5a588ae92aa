#!/usr/bin/env bash
# The run preview on a big tree: analysis time and plan size, opening the preview window to
# its first paint, and sorting it.
#
#   bash bench/preview.sh [FILES] [FOLDERS]      default 100,000 files in 2,000 folders
#
# Built (Release) into build-bench; the tree goes into a temporary folder under /tmp.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
work=$(mktemp -d /tmp/zd-preview.XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=ON -DZD_TESTS=OFF >/dev/null
nice cmake --build "$build" -j2 --target zd_preview_bench >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/zd_preview_bench" "${1:-100000}" \
    "${2:-2000}" "$work/tree"
