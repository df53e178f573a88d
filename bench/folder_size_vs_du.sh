#!/usr/bin/env bash
# Measuring a folder of 200 folders of 100 files each (20,000 files) with
# calcDirectorySize, against `du -s` on the same tree in the same run. Both
# walk every entry and read its status, both as whole processes in turns
# (turns.py) after a warm-up. Prints the medians with the fastest and slowest
# run and the median of the ratios of each round, and checks that the byte
# total is the one find adds up.
#
# usage: bench/folder_size_vs_du.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/folder_size_bench"
if [ ! -x "$bench" ]; then
  echo "folder_size_bench not built in $build" >&2
  exit 1
fi

runs=${2:-7}
scratch=$(mktemp -d /var/tmp/fh-size-vs-du-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
tree="$scratch/tree"
mkdir "$tree"
(
  cd "$tree"
  for (( d = 0; d < 200; d++ )); do
    mkdir "folder-$d"
    for (( f = 0; f < 100; f++ )); do printf 'folder-%d/file-%d.dat\0' "$d" "$f"; done
  done | xargs -0 touch
  # Files of a few sizes, so the total means something.
  for (( d = 0; d < 200; d += 7 )); do head -c $(( d * 37 + 11 )) /dev/zero > "folder-$d/file-0.dat"; done
)

python3 - "$here/bench" "$bench" "$tree" "$runs" <<'PY'
import subprocess, sys
sys.path.insert(0, sys.argv[1])
from turns import in_turns, ratio, spread
bench, tree, runs = sys.argv[2], sys.argv[3], int(sys.argv[4])
(du, _, _), (ours, _, outs) = in_turns([["du", "-s", tree], [bench, "once", tree]], runs)
files, folders, total = (int(x) for x in outs[0].split())
found = subprocess.run(["find", tree, "-xdev", "-mindepth", "1", "!", "-type", "d", "-printf", "%s\n"],
                       capture_output=True, text=True, check=True).stdout.split()
expected = sum(int(x) for x in found)
print(f"files {files}, folders {folders}, bytes {total} (find: {expected}); {runs} rounds in turns")
print(f"du -s:               {spread(du)}")
print(f"calcDirectorySize:   {spread(ours)}  ratio {ratio(ours, du)}")
if total != expected:
    sys.exit("the byte total differs from find's")
PY
