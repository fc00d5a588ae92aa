#!/usr/bin/env bash
# The desktop program's initial mirror against zelvo-sync's on the same tree, in both run modes
# (the interface thread, and one worker thread per task), with the longest stall of the event
# loop during each run. The window runs offscreen through bench/gui_mirror.cpp.
#
#   bash bench/gui_run.sh                       20,000 files of 0-20 kB in 400 folders
#   FILES=100000 FOLDERS=2000 bash bench/gui_run.sh    the tree of bench/run.sh
#
# Both programs are built (Release) into $BUILD (default build-bench-gui) when missing, or with
# REBUILD=1. Every run follows a warm-up of the source and a sync; the best of REPEATS runs and
# the median are shown, as in bench/run.sh. Targets: within 1.1x of zelvo-sync in both modes;
# no stall of the event loop above 50 ms in the worker-thread mode. zelvo-sync copies new folders
# side by side; the main-thread mode keeps to the interface's one thread, so its yardstick is also
# zelvo-sync held to one core (zelvo-1-core).
set -euo pipefail

FILES=${FILES:-20000}
FOLDERS=${FOLDERS:-400}
MAX_BYTES=${MAX_BYTES:-20480}
REPEATS=${REPEATS:-3}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=${BUILD:-$repo/build-bench-gui}
zelvo=$build/cli/zelvo-sync
gui=$build/bench/zd-gui-mirror

for tool in python3 cmake ninja tar; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
if [[ ! -x $zelvo || ! -x $gui || ${REBUILD:-0} == 1 ]]; then
    echo "Building zelvo-sync and zd-gui-mirror (Release) in $build ..."
    [[ -f $build/CMakeCache.txt ]] ||
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=ON -DZD_TESTS=OFF >/dev/null
    ninja -C "$build" -j2 zelvo-sync zd-gui-mirror >/dev/null
fi

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-gui-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

declare -A S STALL  # all times and the longest stall by label

warm() { tar cf - -C "$1" . | cat >/dev/null; }

# run LABEL COMMAND... : one mirror into a fresh $work/dst; the GUI harness reports its own time.
run() {
    local label=$1 out start end
    shift
    rm -rf "$work/dst"
    mkdir "$work/dst"
    warm "$src"
    sync
    start=$(date +%s%N)
    out=$("$@" 2>"$work/err") || { echo "bench: $label failed:" >&2; cat "$work/err" >&2; exit 1; }
    end=$(date +%s%N)
    if ! diff -r -q "$src" "$work/dst/src" >/dev/null; then
        echo "bench: $label's mirror differs from its source" >&2
        exit 1
    fi
    local s
    s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$out")
    [[ -n $s ]] || s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    S[$label]="${S[$label]:-} $s"
    local stall
    stall=$(sed -n 's/.*stall_ms=\([0-9]*\).*/\1/p' <<<"$out")
    if [[ -n $stall ]] && ((stall > ${STALL[$label]:-0})); then STALL[$label]=$stall; fi
}

best() { tr ' ' '\n' <<<"${S[$1]}" | sed '/^$/d' | sort -n | head -n 1; }
median() { tr ' ' '\n' <<<"${S[$1]}" | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "Making $FILES files in $FOLDERS folders under $work ..."
python3 "$here/make_tree.py" create "$work/src" "$FILES" "$FOLDERS" "$MAX_BYTES"
src=$work/src
echo "  source: $(du -sh "$src" | cut -f1)"

for ((i = 0; i < REPEATS; i++)); do
    run zelvo-sync "$zelvo" -y -q "$src" "$work/dst"
    run zelvo-1-core taskset -c 0 "$zelvo" -y -q "$src" "$work/dst"
    run window-main "$gui" main "$src" "$work/dst"
    run window-threads "$gui" threads "$src" "$work/dst"
done

echo "Initial mirror (best and median of $REPEATS; longest event-loop stall over all runs):"
for label in zelvo-sync zelvo-1-core window-main window-threads; do
    printf '  %-15s best %8.3f s   median %8.3f s' "$label" "$(best $label)" "$(median $label)"
    [[ -n ${STALL[$label]:-} ]] && printf '   stall %5d ms' "${STALL[$label]}"
    printf '   x%.2f of zelvo-sync\n' "$(awk -v a="$(best $label)" -v b="$(best zelvo-sync)" \
        'BEGIN { print (b > 0 ? a / b : 0) }')"
done
