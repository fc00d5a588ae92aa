#!/usr/bin/env bash
# The initial mirror onto the drives users back up to: one 1 GB file, and 100,000 files of
# 0-20 kB in 2,000 folders, each copied onto a fresh exFAT image (exfat-fuse, as a USB stick is
# mounted where the kernel has no exfat) and onto a fresh ext4 image (the kernel's driver), both
# on loop devices, by zelvo-sync, rsync -rt and cp -r. Every run starts on a newly formatted
# drive and ends when the drive has its data (sync -f), so the figures are what the drive takes.
#
#   sudo bash bench/drives.sh                        the sizes above, one run each
#   FILES=10000 BIG_MB=100 REPEATS=3 sudo bash bench/drives.sh   smaller, best of three
#   DRIVES="ext4" sudo bash bench/drives.sh          one kind only
#
# Needs root (loop devices and mounts), exfatprogs and exfat-fuse (scripts/deps.sh test), and
# a built zelvo-sync ($ZELVO, default build/cli/zelvo-sync; each drive is a new one to it:
# --new-drive). The trees and the images go into a
# mktemp folder under $BENCH_TMP (default $TMPDIR, else /tmp), removed at the end.
set -euo pipefail

FILES=${FILES:-100000}
FOLDERS=${FOLDERS:-2000}
MAX_BYTES=${MAX_BYTES:-20480}
BIG_MB=${BIG_MB:-1024}
REPEATS=${REPEATS:-1}
DRIVES=${DRIVES:-"exfat ext4"}

here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
zelvo=${ZELVO:-$repo/build/cli/zelvo-sync}
[[ -x $zelvo ]] || { echo "bench: build zelvo-sync first ($zelvo)" >&2; exit 1; }
[[ $(id -u) == 0 ]] || { echo "bench: loop devices and mounts need root" >&2; exit 1; }
for tool in rsync cp python3 losetup mkfs.ext4 mkfs.exfat mount.exfat-fuse; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d "${BENCH_TMP:-${TMPDIR:-/tmp}}/zelvo-drives.XXXXXX")
loop=""
cleanup() {
    mountpoint -q "$work/drive" && umount "$work/drive"
    [[ -n $loop ]] && losetup -d "$loop"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mkdir -p "$work/drive" "$work/small" "$work/big/src"

echo "Making the trees ($FILES files in $FOLDERS folders; one file of $BIG_MB MB) ..."
python3 "$here/make_tree.py" create "$work/small/src" "$FILES" "$FOLDERS" "$MAX_BYTES"
python3 "$here/make_tree.py" big "$work/big/src/big.dat" "$BIG_MB"
image_mb=$((BIG_MB + FILES * 24 / 1024 + 512))

# fresh KIND: a newly formatted drive of that kind mounted at $work/drive.
fresh() {
    mountpoint -q "$work/drive" && umount "$work/drive"
    [[ -n $loop ]] && losetup -d "$loop"
    rm -f "$work/image"
    truncate -s "${image_mb}M" "$work/image"
    case $1 in
        ext4) mkfs.ext4 -q -F "$work/image" ;;
        exfat) mkfs.exfat -c 4K "$work/image" >/dev/null ;;  # 4 KiB clusters: small files fit
    esac
    loop=$(losetup -f --show "$work/image")
    case $1 in
        ext4) mount "$loop" "$work/drive" ;;
        exfat) mount.exfat-fuse "$loop" "$work/drive" ;;
    esac
}

declare -A BEST
# run LABEL KIND COMMAND...: seconds until the fresh drive holds the copy; keeps the best.
run() {
    local label=$1 kind=$2
    shift 2
    local i start end s
    for ((i = 0; i < REPEATS; i++)); do
        fresh "$kind"
        start=$(date +%s.%N)
        "$@" >/dev/null 2>"$work/err" || { echo "bench: $label failed:" >&2; cat "$work/err" >&2; exit 1; }
        sync -f "$work/drive"
        end=$(date +%s.%N)
        s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
        if [[ -z ${BEST[$label]:-} ]] || awk -v a="$s" -v b="${BEST[$label]}" 'BEGIN { exit !(a < b) }'; then
            BEST[$label]=$s
        fi
    done
}

for kind in $DRIVES; do
    for tree in big small; do
        src=$work/$tree/src
        # Read the source once so that every contender finds it in the cache.
        tar -cf - -C "$work/$tree" src | cat >/dev/null
        run "$kind $tree zelvo-sync" "$kind" env XDG_STATE_HOME="$work/state" "$zelvo" -y -q --new-drive "$src" "$work/drive"
        run "$kind $tree rsync -rt" "$kind" rsync -rt "$src" "$work/drive/"
        run "$kind $tree cp -r" "$kind" cp -r "$src" "$work/drive/"
    done
done

echo
printf '%-8s %-28s %10s %10s %10s\n' drive copy zelvo-sync "rsync -rt" "cp -r"
for kind in $DRIVES; do
    for tree in big small; do
        what="1 file of $BIG_MB MB"
        [[ $tree == small ]] && what="$FILES files"
        printf '%-8s %-28s %9ss %9ss %9ss\n' "$kind" "$what" "${BEST[$kind $tree zelvo-sync]}" \
            "${BEST[$kind $tree rsync -rt]}" "${BEST[$kind $tree cp -r]}"
    done
done
