#!/usr/bin/env bash
# Times the copy/move engine against `cp -a` on the same data, in one run,
# and prints the ratios.
#
#   bench/copy_vs_cp.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR holds bin/copy_bench (build it in Release). WORK_DIR must be on
# a real disk, not tmpfs, with about 7 GiB free (default: /var/tmp).
#
# Each copy is timed up to the end of a `sync`, so both tools pay for writing
# their data to the disk, and each is run twice in turns; the better time
# counts. Targets: the big file at 0.9x cp's throughput or better, the small
# files in at most 1.5x cp's time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/copy_bench"
[ -x "$bench" ] || { echo "no $bench: build the copy_bench target first" >&2; exit 2; }
work=$(mktemp -d "${2:-/var/tmp}/fh-copy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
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
calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }
best() { printf '%s\n' "$@" | sort -g | head -n1; }

echo "Data in $work ($(df -T "$work" | awk 'NR==2 {print $2}'))"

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

big_cp=(); big_ours=(); small_cp=(); small_ours=()
for round in 1 2; do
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
done

big_cp_best=$(best "${big_cp[@]}"); big_ours_best=$(best "${big_ours[@]}")
small_cp_best=$(best "${small_cp[@]}"); small_ours_best=$(best "${small_ours[@]}")
mib=2048
printf '2 GiB file:      cp -a %6.2f s (%5.0f MiB/s)   engine %6.2f s (%5.0f MiB/s)   throughput ratio %.2fx (target >= 0.90)\n' \
  "$big_cp_best" "$(calc "$mib / $big_cp_best")" "$big_ours_best" "$(calc "$mib / $big_ours_best")" "$(calc "$big_cp_best / $big_ours_best")"
printf '20,000 files:    cp -a %6.2f s                  engine %6.2f s                  time ratio %.2fx (target <= 1.50)\n' \
  "$small_cp_best" "$small_ours_best" "$(calc "$small_ours_best / $small_cp_best")"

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
