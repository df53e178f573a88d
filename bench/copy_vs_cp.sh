#!/usr/bin/env bash
# Times the copy/move and delete engines against cp and rm on the same data,
# and prints medians with their spread and the ratios.
#
#   bench/copy_vs_cp.sh [BUILD_DIR] [WORK_DIR] [RUNS]
#
# BUILD_DIR holds bin/copy_bench (build it in Release). WORK_DIR must be on
# a real disk, not tmpfs, with about 8 GiB free (default: /var/tmp). RUNS is
# the number of timings of each side (default 5).
#
# The two sides of each comparison run in turns, A B A B ..., on the same
# data, so a change of load on the machine falls on both; each timing lasts
# to the end of a `sync`, so both pay for writing their data to the disk.
# Each line gives the median and, in brackets, the fastest and the slowest
# run; each ratio is the median, fastest and slowest of the ratios of the
# rounds (one run of each side). Targets: the big file at 0.9x cp's
# throughput or better, the small files copied and deleted in at most 1.5x
# cp's and rm's time, a sparse file copied with no more blocks than
# `cp -a --sparse=always` takes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${3:-5}
. "$here/bench/timed-runs.sh"
bench_setup copy_bench "$build" "${2:-/var/tmp}" "$runs"
timed() { synced "$@"; }
blocks() { stat -c %b "$1"; }

echo "Data in $work ($(df -T "$work" | awk 'NR==2 {print $2}')), $runs runs of each side, in turns"
echo "Load at start: $(uptime)"

# One 2 GiB file of random bytes (nothing a file system could compress or skip).
mkdir -p "$work/big" "$work/out"
head -c $((2 * 1024 * 1024 * 1024)) /dev/urandom > "$work/big/big.bin"

# 20,000 small files (1 to 16 KiB) in 100 folders.
python3 "$here/bench/make_small_tree.py" "$work/small"

# A 1 GiB sparse file: 64 extents of 256 KiB data, holes between and after.
mkdir -p "$work/sparse"
python3 - "$work/sparse/sparse.img" <<'EOF'
import os, sys
with open(sys.argv[1], "wb") as f:
    f.truncate(1 << 30)
    for i in range(64):
        f.seek(i * (15 << 20))
        f.write(os.urandom(256 << 10))
EOF

big_cp=(); big_ours=(); small_cp=(); small_ours=(); rm_times=(); del_ours=()
sparse_cp=(); sparse_ours=(); sparse_cp_blocks=0; sparse_ours_blocks=0
for round in $(seq 1 "$runs"); do
  rm -rf "$work/out"/*
  big_cp+=("$(timed cp -a "$work/big/big.bin" "$work/out/big.bin")")
  rm -rf "$work/out"/*
  big_ours+=("$(timed "$bench" copy "$work/big" big.bin "$work/out")")
  cmp -s "$work/big/big.bin" "$work/out/big.bin" || { echo "big copy differs" >&2; exit 1; }

  rm -rf "$work/out"/*
  small_cp+=("$(timed cp -a "$work/small/tree" "$work/out/tree")")
  rm -rf "$work/out"/*
  small_ours+=("$(timed "$bench" copy "$work/small" tree "$work/out")")
  diff -r "$work/small/tree" "$work/out/tree" >/dev/null || { echo "small copy differs" >&2; exit 1; }

  # The same tree deleted by each, made afresh (untimed) before each delete.
  rm -rf "$work/out"/*
  cp -a "$work/small/tree" "$work/out/tree"
  rm_times+=("$(timed rm -rf "$work/out/tree")")
  cp -a "$work/small/tree" "$work/out/tree"
  del_ours+=("$(timed "$bench" delete "$work/out" tree)")
  [ ! -e "$work/out/tree" ] || { echo "delete left the tree" >&2; exit 1; }

  rm -rf "$work/out"/*
  sparse_cp+=("$(timed cp -a --sparse=always "$work/sparse/sparse.img" "$work/out/sparse.img")")
  sparse_cp_blocks=$(blocks "$work/out/sparse.img")
  rm -rf "$work/out"/*
  sparse_ours+=("$(timed "$bench" copy "$work/sparse" sparse.img "$work/out")")
  sparse_ours_blocks=$(blocks "$work/out/sparse.img")
  cmp -s "$work/sparse/sparse.img" "$work/out/sparse.img" || { echo "sparse copy differs" >&2; exit 1; }
done

mib=2048
throughput() { calc "$mib / $(median "$@")"; }
printf '2 GiB file:      cp -a %s (%4.0f MiB/s)   engine %s (%4.0f MiB/s)   time ratio %s (target <= 1.11, 0.90x the throughput)\n' \
  "$(spread 1 ' s' "${big_cp[@]}")" "$(throughput "${big_cp[@]}")" "$(spread 1 ' s' "${big_ours[@]}")" \
  "$(throughput "${big_ours[@]}")" "$(pair_ratios big_ours big_cp)"
printf '20,000 files:    cp -a %s   engine %s   time ratio %s (target <= 1.50)\n' \
  "$(spread 1 ' s' "${small_cp[@]}")" "$(spread 1 ' s' "${small_ours[@]}")" "$(pair_ratios small_ours small_cp)"
printf 'delete 20,000:   rm -rf %s   engine %s   time ratio %s (target <= 1.50)\n' \
  "$(spread 1 ' s' "${rm_times[@]}")" "$(spread 1 ' s' "${del_ours[@]}")" "$(pair_ratios del_ours rm_times)"
printf '1 GiB sparse:    cp -a --sparse=always %s, %d blocks   engine %s, %d blocks   time ratio %s (blocks of 512 B; its 16 MiB of data take 32768)\n' \
  "$(spread 1 ' s' "${sparse_cp[@]}")" "$sparse_cp_blocks" "$(spread 1 ' s' "${sparse_ours[@]}")" "$sparse_ours_blocks" \
  "$(pair_ratios sparse_ours sparse_cp)"

# A same-volume move of a 10,000-file tree: one rename, the folder keeps its inode.
mkdir -p "$work/moved"
cp -a "$work/small/tree" "$work/mv-tree"
find "$work/mv-tree" -mindepth 1 -maxdepth 1 -name 'd0[5-9]*' -exec rm -rf {} +
files=$(find "$work/mv-tree" -type f | wc -l)
inode_before=$(stat -c %i "$work/mv-tree")
move_time=$("$bench" move "$work" mv-tree "$work/moved")
inode_after=$(stat -c %i "$work/moved/mv-tree")
[ "$inode_before" = "$inode_after" ] && same="inode kept" || same="INODE CHANGED"
printf 'move %d files:  %.4f s, %s\n' "$files" "$move_time" "$same"

# Pause and cancel in the middle of the big file.
rm -rf "$work/out"/*
printf 'mid-file:        %s\n' "$("$bench" react "$work/big" big.bin "$work/out")"
echo "Load at end: $(uptime)"
