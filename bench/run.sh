#!/usr/bin/env bash
# Speed and peak memory of zelvo-sync against rsync -a --delete and cp -a, measured in the
# same run on the same synthetic trees, printed as ratios (zelvo-sync's time / the other's).
#
#   bash bench/run.sh                  100,000 files of 0-20 kB in 2,000 folders; one 1 GB file
#   FILES=10000 FOLDERS=200 BIG_MB=100 bash bench/run.sh      a quicker, smaller run
#
# zelvo-sync is built (Release) into build-bench when missing, or with REBUILD=1. The trees go
# into a mktemp folder under $BENCH_TMP (default $TMPDIR, else /tmp), removed at the end.
# Caches cannot be dropped here: every measurement follows a warm-up and the contenders take
# turns; ratios use each one's best run, and the median is shown beside it because a shared
# machine's disk makes single runs vary by several times. Peak memory is /usr/bin/time's %M:
# the largest resident size of one process (rsync runs as two or three).
set -euo pipefail

FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-2000}
MAX_BYTES=${MAX_BYTES:-20480}
BIG_MB=${BIG_MB:-1024}
REPEATS=${REPEATS:-3}      # (a) and (d): each run copies everything
QUICK_REPEATS=${QUICK_REPEATS:-5}  # (b) and (c)

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
zelvo=$build/cli/zelvo-sync

for tool in rsync cp python3 /usr/bin/time cmake ninja; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
if [[ ! -x $zelvo || ${REBUILD:-0} == 1 ]]; then
    echo "Building zelvo-sync (Release) in $build ..."
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=OFF \
        -DZD_TESTS=OFF >/dev/null
    ninja -C "$build" -j2 zelvo-sync >/dev/null
fi

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

declare -A T M S  # best seconds, peak KB and all times by label

# measure LABEL COMMAND... : one timed run; keeps the best time and the largest peak.
measure() {
    local label=$1
    shift
    local start end s
    start=$(date +%s%N)
    if ! /usr/bin/time -f %M -o "$work/mem" "$@" >/dev/null 2>"$work/err"; then
        echo "bench: $label failed:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    end=$(date +%s%N)
    s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    local kb
    kb=$(tail -n 1 "$work/mem")
    if [[ -z ${T[$label]:-} ]] || awk -v a="$s" -v b="${T[$label]}" 'BEGIN { exit !(a < b) }'; then
        T[$label]=$s
    fi
    ((kb > ${M[$label]:-0})) && M[$label]=$kb
    S[$label]="${S[$label]:-} $s"
    return 0
}

median() { tr ' ' '\n' <<<"${S[$1]}" | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

show() {
    local label
    for label in "$@"; do
        printf '  %-10s best %8.3f s   median %8.3f s   peak %9d KB\n' "$label" "${T[$label]}" \
            "$(median "$label")" "${M[$label]}"
    done
}

# Reads a tree so that its data and metadata are cached (tar skips reading into /dev/null).
warm() { tar cf - -C "$1" . | cat >/dev/null; }
# Writes back what earlier steps left dirty, so that no tool pays for another's writes.
settle() { sync; }

echo "Making $FILES files in $FOLDERS folders and a ${BIG_MB} MB file under $work ..."
python3 "$here/make_tree.py" create "$work/v0/src" "$FILES" "$FOLDERS" "$MAX_BYTES"
python3 "$here/make_tree.py" big "$work/bigsrc/big.bin" "$BIG_MB"
cp -a "$work/v0" "$work/v1"
python3 "$here/make_tree.py" churn "$work/v1/src" 1
echo "  source: $(du -sh "$work/v0/src" | cut -f1); churned copy: 1 % changed, added, deleted"
src=$work/v0/src

echo "(a) initial mirror"
for ((i = 0; i < REPEATS; i++)); do
    rm -rf "$work/dz" "$work/dr" "$work/dc"
    mkdir "$work/dz" "$work/dr" "$work/dc"
    warm "$src"; settle; measure a.zelvo "$zelvo" -y -q "$src" "$work/dz"
    warm "$src"; settle; measure a.rsync rsync -a --delete "$src" "$work/dr/"
    warm "$src"; settle; measure a.cp cp -a "$src" "$work/dc/"
done
show a.zelvo a.rsync a.cp
rm -rf "$work/dc"

echo "(b) run over identical trees"
settle
for ((i = 0; i < QUICK_REPEATS; i++)); do
    measure b.zelvo "$zelvo" -y -q "$src" "$work/dz"
    measure b.rsync rsync -a --delete "$src" "$work/dr/"
done
show b.zelvo b.rsync

echo "(c) after 1 % of the files changed, 1 % added and 1 % deleted"
# Each run mirrors the other version of the source, so every run meets the same churn.
for ((i = 0; i < QUICK_REPEATS; i++)); do
    v=$work/v$(((i + 1) % 2))/src
    warm "$v"; settle; measure c.zelvo "$zelvo" -y -q "$v" "$work/dz"
    warm "$v"; settle; measure c.rsync rsync -a --delete "$v" "$work/dr/"
done
show c.zelvo c.rsync
if ! diff -r -q "$v" "$work/dz/src" >/dev/null; then
    echo "bench: zelvo-sync's mirror differs from its source" >&2
    exit 1
fi

echo "(d) one ${BIG_MB} MB file"
for ((i = 0; i < REPEATS; i++)); do
    rm -rf "$work/bz" "$work/bc"
    mkdir "$work/bz" "$work/bc"
    warm "$work/bigsrc"; settle; measure d.zelvo "$zelvo" -y -q "$work/bigsrc" "$work/bz"
    warm "$work/bigsrc"; settle; measure d.cp cp -a "$work/bigsrc" "$work/bc/"
done
show d.zelvo d.cp

ratio() { awk -v a="${T[$1]}" -v b="${T[$2]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
check() {  # check TEXT LABEL-A LABEL-B TARGET
    local r verdict
    r=$(ratio "$2" "$3")
    verdict=$(awk -v r="$r" -v t="$4" 'BEGIN { print (r <= t ? "ok" : "MISSED") }')
    printf '  %-34s %5s x   (target <= %s)  %s\n' "$1" "$r" "$4" "$verdict"
}
memory() {  # memory TEXT LABEL-A LABEL-B
    local verdict=ok
    ((${M[$2]} <= ${M[$3]})) || verdict=MISSED
    printf '  %-34s %6d KB vs %6d KB  %s\n' "$1" "${M[$2]}" "${M[$3]}" "$verdict"
}

echo
echo "zelvo-sync time / other time:"
check "(a) initial mirror vs rsync" a.zelvo a.rsync 0.8
check "(a) initial mirror vs cp -a" a.zelvo a.cp 1.05
check "(b) identical trees vs rsync" b.zelvo b.rsync 0.5
check "(c) 1 % churn vs rsync" c.zelvo c.rsync 0.5
check "(d) ${BIG_MB} MB file vs cp -a" d.zelvo d.cp 1.2
echo "Peak memory, zelvo-sync vs rsync (target: not above rsync):"
memory "(a) initial mirror" a.zelvo a.rsync
memory "(b) identical trees" b.zelvo b.rsync
memory "(c) 1 % churn" c.zelvo c.rsync
printf '  %-34s %6d KB vs %6d KB (cp -a)\n' "(a) initial mirror vs cp -a" "${M[a.zelvo]}" "${M[a.cp]}"
printf '  %-34s %6d KB vs %6d KB (cp -a)\n' "(d) big file vs cp -a" "${M[d.zelvo]}" "${M[d.cp]}"
