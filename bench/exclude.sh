#!/usr/bin/env bash
# What leaving a cache out of a mirror saves: the first mirror of a home-like tree (many small
# files, and a .cache/ folder of tens of thousands more) with --exclude .cache/, the same run
# without the pattern, and rsync -a --delete --exclude .cache/, measured in turns in the same
# run. Hidden folders are mirrored (--hidden) so that the run without the pattern copies the
# cache as rsync would.
#
#   bash bench/exclude.sh                      20,000 files in 400 folders, .cache/ of 40,000
#   FILES=5000 CACHE_FILES=10000 bash bench/exclude.sh      a quicker run
#   ZELVO=build/cli/zelvo-sync PEAK=build/bench/zd-peak-memory bash bench/exclude.sh
#                                              with binaries already built elsewhere
#
# Otherwise zelvo-sync is built (Release) into build-bench as bench/run.sh builds it. Time and
# memory (all processes of a command together) come from bench/peak_memory.cpp; each figure is
# the best of REPEATS runs, each after a warm-up read of the source.
set -euo pipefail

FILES=${FILES:-20000}
FOLDERS=${FOLDERS:-400}
CACHE_FILES=${CACHE_FILES:-40000}
CACHE_FOLDERS=${CACHE_FOLDERS:-400}
MAX_BYTES=${MAX_BYTES:-8192}
REPEATS=${REPEATS:-3}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
zelvo=${ZELVO:-$build/cli/zelvo-sync}
peak=${PEAK:-$build/bench/zd-peak-memory}

for tool in rsync python3; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
if [[ ! -x $zelvo || ! -x $peak ]]; then
    echo "Building zelvo-sync (Release) in $build ..."
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=OFF \
        -DZD_TESTS=OFF >/dev/null
    ninja -C "$build" -j2 zelvo-sync zd-peak-memory >/dev/null
fi

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-exclude.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

declare -A T M

# measure LABEL COMMAND... : one run into a fresh destination; keeps the best time and the
# largest peak.
measure() {
    local label=$1
    shift
    rm -rf "$work/dst"
    mkdir "$work/dst"
    tar cf - -C "$work/src" . | cat >/dev/null
    sync
    if ! "$peak" "$work/mem" "$@" >/dev/null 2>"$work/err"; then
        echo "bench: $label failed:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    local s kb
    read -r s kb _ <"$work/mem"
    if [[ -z ${T[$label]:-} ]] || awk -v a="$s" -v b="${T[$label]}" 'BEGIN { exit !(a < b) }'; then
        T[$label]=$s
    fi
    ((kb > ${M[$label]:-0})) && M[$label]=$kb
    return 0
}

echo "Machine load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; $(nproc) cores)"
python3 "$here/make_tree.py" create "$work/src" "$FILES" "$FOLDERS" "$MAX_BYTES"
python3 "$here/make_tree.py" create "$work/src/.cache" "$CACHE_FILES" "$CACHE_FOLDERS" 2048
echo "Tree: $FILES files in $FOLDERS folders ($(du -sh --exclude=.cache "$work/src" | cut -f1))," \
    "and .cache/ with $CACHE_FILES files ($(du -sh "$work/src/.cache" | cut -f1))"

for ((i = 0; i < REPEATS; i++)); do
    measure zelvo-excl "$zelvo" -y -q --hidden --exclude .cache/ "$work/src" "$work/dst"
    measure zelvo-all "$zelvo" -y -q --hidden "$work/src" "$work/dst"
    measure rsync-excl rsync -a --delete --exclude .cache/ "$work/src" "$work/dst/"
done

for label in zelvo-excl zelvo-all rsync-excl; do
    printf '  %-11s best %8.3f s   peak %9d KB\n' "$label" "${T[$label]}" "${M[$label]}"
done
awk -v e="${T[zelvo-excl]}" -v a="${T[zelvo-all]}" -v r="${T[rsync-excl]}" 'BEGIN {
    printf "  with the pattern: %.2f x the time without it, %.2f x rsync --exclude\n", e / a, e / r }'
