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
# run. Targets: the big file at 0.9x cp's throughput or better, the small
# files copied and deleted in at most 1.5x cp's and rm's time, a sparse file
# copied with no more blocks than `cp -a --sparse=always` takes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${3:-5}
bench="$build/bin/copy_bench"
[ -x "$bench" ] || { echo "no $bench: build the copy_bench target first" >&2; exit 2; }
work=$(mktemp -d "${2:-/var/tmp}/fh-copy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
# Runs a command, then sync; prints the seconds both took.
timed() {
  local start end
  sync
  start=$(now)
  "$@" >/dev/null
  sync
  end=$(now)
  calc "$end - $start"
}
# "median min max" of the numbers given.
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6f %.6f %.6f", m, v[1], v[NR] }'
}
median() { stats "$@" | cut -d' ' -f1; }
spread() { stats "$@" | awk '{ printf "%.2f s [%.2f-%.2f]", $1, $2, $3 }'; }
blocks() { stat -c %b "$1"; }

echo "Data in $work ($(df -T "$work" | awk 'NR==2 {print $2}')), $runs runs of each side, in turns"
echo "Load at start: $(uptime)"

# One 2 GiB file of random bytes (nothing a file system could compress or skip).
mkdir -p "$work/big" "$work/out"
head -c $((2 * 1024 * 1024 * 1024)) /dev/urandom > "$work/big/big.bin"

# 20,000 small files (1 to 16 KiB) in 100 folders.
python3 - "$work/small" <<'EOF'
import os, random, sys
root = sys.argv[1]
random.seed(1)
for d in range(100):
    folder = os.path.join(root, "tree", "d%03d" % d)
    os.makedirs(folder)
    for f in range(200):
        with open(os.path.join(folder, "f%03d.dat" % f), "wb") as out:
            out.write(os.urandom(random.randint(1024, 16384)))
EOF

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
big_cp_m=$(median "${big_cp[@]}"); big_ours_m=$(median "${big_ours[@]}")
small_cp_m=$(median "${small_cp[@]}"); small_ours_m=$(median "${small_ours[@]}")
rm_m=$(median "${rm_times[@]}"); del_m=$(median "${del_ours[@]}")
sparse_cp_m=$(median "${sparse_cp[@]}"); sparse_ours_m=$(median "${sparse_ours[@]}")
printf '2 GiB file:      cp -a %s (%4.0f MiB/s)   engine %s (%4.0f MiB/s)   throughput ratio %.2fx (target >= 0.90)\n' \
  "$(spread "${big_cp[@]}")" "$(calc "$mib / $big_cp_m")" "$(spread "${big_ours[@]}")" "$(calc "$mib / $big_ours_m")" \
  "$(calc "$big_cp_m / $big_ours_m")"
printf '20,000 files:    cp -a %s   engine %s   time ratio %.2fx (target <= 1.50)\n' \
  "$(spread "${small_cp[@]}")" "$(spread "${small_ours[@]}")" "$(calc "$small_ours_m / $small_cp_m")"
printf 'delete 20,000:   rm -rf %s   engine %s   time ratio %.2fx (target <= 1.50)\n' \
  "$(spread "${rm_times[@]}")" "$(spread "${del_ours[@]}")" "$(calc "$del_m / $rm_m")"
printf '1 GiB sparse:    cp -a --sparse=always %s, %d blocks   engine %s, %d blocks   time ratio %.2fx (blocks of 512 B; its 16 MiB of data take 32768)\n' \
  "$(spread "${sparse_cp[@]}")" "$sparse_cp_blocks" "$(spread "${sparse_ours[@]}")" "$sparse_ours_blocks" \
  "$(calc "$sparse_ours_m / $sparse_cp_m")"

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
