#!/usr/bin/env bash
# Speed and peak memory of zelvo-sync against rsync -a --delete and cp -a, measured in the
# same run on the same synthetic trees, printed as ratios (zelvo-sync's figure / the other's)
# beside the targets of issue 17.
#
#   bash bench/run.sh                  100,000 files of 0-20 kB in 2,000 folders; one 1 GB file
#   FILES=10000 FOLDERS=200 BIG_MB=100 bash bench/run.sh      a quicker, smaller run
#   SCALE=1000000 bash bench/run.sh    adds a no-op over that many small files (0-1 kB, 50 to a
#                                      folder): does the time grow linearly? (about 10 minutes)
#
# zelvo-sync is built (Release) into build-bench when missing, or with REBUILD=1. The trees go
# into a mktemp folder under $BENCH_TMP (default $TMPDIR, else /tmp), removed at the end.
# Caches cannot be dropped here: every measurement follows a warm-up and the contenders take
# turns; ratios use each one's best run, and the median is shown beside it because a shared
# machine's disk makes single runs vary by several times.
# Memory is that of all processes of a command together (rsync runs as two or three): every
# 2 ms bench/peak_memory.cpp finds the command's processes in /proc and adds up their peak
# resident sizes (see there). The memory slope compares no-op runs over the whole tree and over
# half of it (hard links to the same files); the memory per changed entry compares runs with
# 1 % and with 3 % of the files changed, added and deleted (what any run with changes costs,
# the code and buffers of copying, is shown beside it as the growth over a no-op).
set -euo pipefail

FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-2000}
MAX_BYTES=${MAX_BYTES:-20480}
BIG_MB=${BIG_MB:-1024}
REPEATS=${REPEATS:-3}      # (a) and (d): each run copies everything
QUICK_REPEATS=${QUICK_REPEATS:-5}  # (b), (c) and the scale row
SCALE=${SCALE:-0}          # files of the scale row; 0 leaves it out
SCALE_MAX_BYTES=${SCALE_MAX_BYTES:-1024}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
build=$repo/build-bench
zelvo=$build/cli/zelvo-sync
peak=$build/bench/zd-peak-memory

for tool in rsync cp python3 cmake ninja; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done
if [[ ! -x $zelvo || ! -x $peak || ${REBUILD:-0} == 1 ]]; then
    echo "Building zelvo-sync (Release) in $build ..."
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZD_GUI=OFF \
        -DZD_TESTS=OFF >/dev/null
    ninja -C "$build" -j2 zelvo-sync zd-peak-memory >/dev/null
fi

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

declare -A T M S  # best seconds, peak KB and all times by label

# measure LABEL COMMAND... : one run; keeps the best time and the largest peak.
measure() {
    local label=$1
    shift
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

echo "Machine load before: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min; $(nproc) cores)"
echo "Making $FILES files in $FOLDERS folders and a ${BIG_MB} MB file under $work ..."
python3 "$here/make_tree.py" create "$work/v0/src" "$FILES" "$FOLDERS" "$MAX_BYTES"
python3 "$here/make_tree.py" big "$work/bigsrc/big.bin" "$BIG_MB"
cp -a "$work/v0" "$work/v1"
python3 "$here/make_tree.py" churn "$work/v1/src" 1
cp -a "$work/v0" "$work/v3"
python3 "$here/make_tree.py" churn "$work/v3/src" 3
echo "  source: $(du -sh "$work/v0/src" | cut -f1); churned copies: 1 % and 3 % changed, added, deleted"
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

echo "(b) the same over half of the tree (hard links), for the memory slope"
mkdir -p "$work/h/src" "$work/h/dz/src" "$work/h/dr/src"
for d in "$src"/d[0-2][0-9]; do
    top=$(basename "$d")
    [[ $top > d24 ]] && continue
    cp -al "$d" "$work/h/src/"
    cp -al "$work/dz/src/$top" "$work/h/dz/src/"
    cp -al "$work/dr/src/$top" "$work/h/dr/src/"
done
half_files=$(find "$work/h/src" -type f | wc -l)
for ((i = 0; i < QUICK_REPEATS; i++)); do
    measure h.zelvo "$zelvo" -y -q "$work/h/src" "$work/h/dz"
    measure h.rsync rsync -a --delete "$work/h/src" "$work/h/dr/"
done
show h.zelvo h.rsync
rm -rf "$work/h"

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
changed=$((3 * (FILES / 100)))

echo "(c) the same with 3 % changed, added and deleted, for the memory per changed entry"
measure c3.warm "$zelvo" -y -q "$src" "$work/dz"  # from the copy of the source itself
for ((i = 0; i < QUICK_REPEATS; i++)); do
    v=$work/v$((3 * ((i + 1) % 2)))/src
    warm "$v"; settle; measure c3.zelvo "$zelvo" -y -q "$v" "$work/dz"
done
show c3.zelvo
changed3=$((9 * (FILES / 100)))
rm -rf "$work/v1" "$work/v3" "$work/dz" "$work/dr"

echo "(d) one ${BIG_MB} MB file"
for ((i = 0; i < REPEATS; i++)); do
    rm -rf "$work/bz" "$work/bc"
    mkdir "$work/bz" "$work/bc"
    warm "$work/bigsrc"; settle; measure d.zelvo "$zelvo" -y -q "$work/bigsrc" "$work/bz"
    warm "$work/bigsrc"; settle; measure d.cp cp -a "$work/bigsrc" "$work/bc/"
done
show d.zelvo d.cp
rm -rf "$work/bigsrc" "$work/bz" "$work/bc"

if ((SCALE > 0)); then
    echo "(e) run over identical trees of $SCALE files of 0-$SCALE_MAX_BYTES bytes"
    scale_folders=$(((SCALE + 49) / 50))
    python3 "$here/make_tree.py" create "$work/e/src" "$SCALE" "$scale_folders" "$SCALE_MAX_BYTES"
    mkdir "$work/e/dst"
    cp -a "$work/e/src" "$work/e/dst/"
    # Both mirror onto the same copy: a second copy would double the disk the row needs.
    measure e.warm rsync -a --delete "$work/e/src" "$work/e/dst/"
    for ((i = 0; i < QUICK_REPEATS; i++)); do
        measure e.zelvo "$zelvo" -y -q "$work/e/src" "$work/e/dst"
        measure e.rsync rsync -a --delete "$work/e/src" "$work/e/dst/"
    done
    show e.zelvo e.rsync
    rm -rf "$work/e"
fi
echo "Machine load after: $(cut -d' ' -f1-3 /proc/loadavg)"

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "ok" : "MISSED") }'; }
row() {  # row TEXT FIGURES TARGET VERDICT
    printf '  %-30s %-52s %-22s %s\n' "$1" "$2" "$3" "$4"
}
mb() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
per_file() {  # bytes per file between the whole tree and its half: per_file LABEL-WHOLE LABEL-HALF
    awk -v a="${M[$1]}" -v b="${M[$2]}" -v n=$((FILES - half_files)) \
        'BEGIN { printf "%.0f", (a - b) * 1024 / n }'
}

echo
echo "Issue 17 targets (time: zelvo-sync's best / the other's best; memory: all processes):"
r_b=$(ratio "${T[b.zelvo]}" "${T[b.rsync]}")
row "no-op, identical trees" "${r_b}x rsync" "<= 0.25x rsync" "$(verdict "$r_b" 0.25)"
r_ar=$(ratio "${T[a.zelvo]}" "${T[a.rsync]}")
r_ac=$(ratio "${T[a.zelvo]}" "${T[a.cp]}")
ok=$(verdict "$r_ar" 0.5)
[[ $ok == ok ]] && ok=$(verdict "$r_ac" 0.6)
row "initial mirror" "${r_ar}x rsync, ${r_ac}x cp -a" "<= 0.5x, <= 0.6x" "$ok"
r_c=$(ratio "${T[c.zelvo]}" "${T[c.rsync]}")
row "1 % changed, added, deleted" "${r_c}x rsync" "<= 0.35x rsync" "$(verdict "$r_c" 0.35)"
r_m=$(ratio "${M[b.zelvo]}" "${M[b.rsync]}")
row "peak memory, no-op, $FILES" "$(mb "${M[b.zelvo]}") = ${r_m}x rsync's $(mb "${M[b.rsync]}")" \
    "<= 0.6x rsync" "$(verdict "$r_m" 0.6)"
slope=$(per_file b.zelvo h.zelvo)
if ((SCALE >= 1000000)); then
    at_m="$(mb "${M[e.zelvo]}") at $SCALE files"
    kb_m=${M[e.zelvo]}
else
    kb_m=$(awk -v k="${M[b.zelvo]}" -v s="$slope" -v n="$FILES" \
        'BEGIN { printf "%.0f", k + s * (1000000 - n) / 1024 }')
    at_m="$(mb "$kb_m") at 1M (extrapolated)"
fi
row "memory growth, no-op" "$slope B/file (rsync $(per_file b.rsync h.rsync)); $at_m" \
    "<= 16 MB at 1M files" "$(verdict "$kb_m" 16384)"
per_change=$(awk -v a="${M[c3.zelvo]}" -v b="${M[c.zelvo]}" -v n=$((changed3 - changed)) \
    'BEGIN { printf "%.0f", (a - b) * 1024 / n }')
row "memory growth, changes" \
    "$per_change B per entry ($changed -> $changed3); $(mb $((M[c.zelvo] - M[b.zelvo]))) over a no-op" \
    "<= 64 B/entry" "$(verdict "$per_change" 64)"
if ((SCALE > 0)); then
    r_e=$(ratio "${T[e.zelvo]}" "${T[e.rsync]}")
    us() { awk -v t="$1" -v n="$2" 'BEGIN { printf "%.2f", t * 1e6 / n }'; }
    row "no-op at $SCALE files" \
        "${r_e}x rsync; $(us "${T[e.zelvo]}" "$SCALE") vs $(us "${T[b.zelvo]}" "$FILES") us/file" \
        "ratio of $FILES holds" "$(verdict "$r_e" "$(awk -v r="$r_b" 'BEGIN { print r * 1.1 }')")"
fi
r_d=$(ratio "${T[d.zelvo]}" "${T[d.cp]}")
row "one ${BIG_MB} MB file" "${r_d}x cp -a" "(no target)" ""
row "peak memory, initial mirror" "$(mb "${M[a.zelvo]}"): rsync $(mb "${M[a.rsync]}"), cp -a $(mb "${M[a.cp]}")" "" ""
row "peak memory, 1 % churn" "$(mb "${M[c.zelvo]}"): rsync $(mb "${M[c.rsync]}")" "" ""
