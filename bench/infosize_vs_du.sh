#!/usr/bin/env bash
# The information window's count against `du -s --apparent-size` on the same
# trees in the same run: a tree of 200 folders of 100 files (20,000 files)
# and one of 2,000 folders of 99 files (200,000 entries). Both walk every
# entry and read its status, both as whole processes in turns (turns.py)
# after a warm-up. Prints the medians with the fastest and slowest run, the
# median of the ratios of each round and the updates the count sends per
# run, and checks that the byte total is the one find adds up.
#
# usage: bench/infosize_vs_du.sh [build-dir] [work-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/infosize_bench"
if [ ! -x "$bench" ]; then
  echo "infosize_bench not built in $build" >&2
  exit 1
fi

runs=${3:-7}
scratch=$(mktemp -d "${2:-/var/tmp}/fh-infosize-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

make_tree() { # folder, folders, files per folder
  mkdir "$1"
  (
    cd "$1"
    for (( d = 0; d < $2; d++ )); do
      mkdir "folder-$d"
      for (( f = 0; f < $3; f++ )); do printf 'folder-%d/file-%d.dat\0' "$d" "$f"; done
    done | xargs -0 touch
    # Files of a few sizes, so the total means something.
    for (( d = 0; d < $2; d += 7 )); do head -c $(( d * 37 + 11 )) /dev/zero > "folder-$d/file-0.dat"; done
  )
}

compare() { # name, tree
  python3 - "$here/bench" "$bench" "$2" "$1" "$runs" <<'PY'
import subprocess, sys
sys.path.insert(0, sys.argv[1])
from turns import in_turns, ratio, spread
bench, tree, name, runs = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
(du, _, _), (ours, _, outs) = in_turns([["du", "-s", "--apparent-size", tree], [bench, "once", tree]], runs)
files, folders, total, updates = (int(x) for x in outs[0].split())
found = subprocess.run(["find", tree, "-xdev", "-mindepth", "1", "!", "-type", "d", "-printf", "%s\n"],
                       capture_output=True, text=True, check=True).stdout.split()
expected = sum(int(x) for x in found)
print(f"{name}: files {files}, folders {folders}, bytes {total} (find: {expected}); {runs} rounds in turns")
print(f"  du -s --apparent-size: {spread(du)}")
print(f"  folderSizeWalk:        {spread(ours)}  ratio {ratio(ours, du)}  updates per run {updates}")
if total != expected:
    sys.exit("the byte total differs from find's")
PY
}

make_tree "$scratch/small" 200 100
compare "20,000 files" "$scratch/small"
make_tree "$scratch/large" 2000 99
compare "200,000 entries" "$scratch/large"
