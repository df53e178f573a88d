#!/usr/bin/env bash
# The information window's count against `du -s --apparent-size` on the same
# trees in the same run: a tree of 200 folders of 100 files (20,000 files)
# and one of 2,000 folders of 99 files (200,000 entries). Both walk every
# entry and read its status; both are the best of five runs after a
# warm-up. Prints both times, the ratio and the updates the count sends per
# run, and checks that the byte total is the one find adds up.
#
# usage: bench/infosize_vs_du.sh [build-dir] [work-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/infosize_bench"
if [ ! -x "$bench" ]; then
  echo "infosize_bench not built in $build" >&2
  exit 1
fi

scratch=$(mktemp -d "${2:-/tmp}/fh-infosize-XXXXXX")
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
  local json="$scratch/$1.json"
  FH_BENCH_FOLDER="$2" "$bench" --benchmark_repetitions=5 --benchmark_format=json \
    --benchmark_out="$json" --benchmark_out_format=json >/dev/null
  python3 - "$json" "$2" "$1" <<'PY'
import json, subprocess, sys, time
tree, name = sys.argv[2], sys.argv[3]
command = ["du", "-s", "--apparent-size", tree]
subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
du = None
for _ in range(5):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    du = elapsed if du is None else min(du, elapsed)
found = subprocess.run(["find", tree, "-xdev", "-mindepth", "1", "!", "-type", "d", "-printf", "%s\n"],
                       capture_output=True, text=True, check=True).stdout.split()
expected = sum(int(x) for x in found)
best, counters = None, {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    seconds = b["real_time"] / 1000.0
    if best is None or seconds < best:
        best, counters = seconds, b
print(f"{name}: files {int(counters['files'])}, folders {int(counters['folders'])}, "
      f"bytes {int(counters['bytes'])} (find: {expected})")
print(f"  du -s --apparent-size: {du * 1000:8.2f} ms (best of 5)")
print(f"  folderSizeWalk:        {best * 1000:8.2f} ms (best of 5)  ratio {best / du:.2f}  "
      f"updates per run {counters['updates_per_run']:.1f}")
if int(counters["bytes"]) != expected:
    sys.exit("the byte total differs from find's")
PY
}

make_tree "$scratch/small" 200 100
compare "20,000 files" "$scratch/small"
make_tree "$scratch/large" 2000 99
compare "200,000 entries" "$scratch/large"
