#!/usr/bin/env bash
# What keeping hard links costs zelvo-sync in memory: the initial mirror and a no-op of a tree
# whose files all have a second name in another folder, against the same tree whose second names
# are copies (separate files). Only files with more than one name are remembered, and only while
# a run copies, so the no-op rows should be equal and the initial mirror grows by the table.
#
#   bash bench/hard_links.sh                   100,000 names (50,000 files) in 2,000 folders
#   FILES=20000 FOLDERS=400 bash bench/hard_links.sh
#
# Uses the zelvo-sync and zd-peak-memory of BUILD (default build-bench, built as run.sh does).
set -euo pipefail

FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-2000}
REPEATS=${REPEATS:-3}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD:-$repo/build-bench}
zelvo=$build/cli/zelvo-sync
peak=$build/bench/zd-peak-memory
if [[ ! -x $zelvo || ! -x $peak ]]; then
    echo "Building zelvo-sync (Release) in $build ..."
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=OFF \
        -DZD_TESTS=OFF >/dev/null
    ninja -C "$build" -j2 zelvo-sync zd-peak-memory >/dev/null
fi

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-links.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# best_kb COMMAND...: the smallest peak memory (KB, all processes) of REPEATS runs.
best_kb() {
    local best=
    for _ in $(seq "$REPEATS"); do
        "$@" >/dev/null 2>&1 || true
        "$peak" "$work/mem" "$zelvo" -q "$work/src" "$work/dst" >/dev/null
        read -r _ kb _ <"$work/mem"
        [[ -z $best || $kb -lt $best ]] && best=$kb
    done
    echo "$best"
}

printf '%-28s %14s %14s\n' "tree ($FILES names)" "initial KB" "no-op KB"
for link in 0 1; do
    rm -rf "$work/src" "$work/dst"
    mkdir -p "$work/src" "$work/dst"
    python3 "$here/make_tree.py" create "$work/src/a" $((FILES / 2)) $((FOLDERS / 2)) 1024
    python3 "$here/make_tree.py" names "$work/src" a b "$link"
    initial=$(best_kb rm -rf "$work/dst/src")
    noop=$(best_kb true)
    printf '%-28s %14s %14s\n' "$([[ $link == 1 ]] && echo 'second names: hard links' || echo 'second names: copies')" \
        "$initial" "$noop"
done
