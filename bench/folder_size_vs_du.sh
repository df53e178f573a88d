#!/usr/bin/env bash
# Measuring a folder of 200 folders of 100 files each (20,000 files) with
# calcDirectorySize, against `du -s` on the same tree in the same run. Both
# walk every entry and read its status; both are the best of five runs after
# a warm-up. Prints both times and the ratio, and checks that the byte total
# is the one find adds up.
#
# usage: bench/folder_size_vs_du.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/folder_size_bench"
if [ ! -x "$bench" ]; then
  echo "folder_size_bench not built in $build" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/fh-size-vs-du-XXXXXX)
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

json="$scratch/bench.json"
FH_BENCH_FOLDER="$tree" "$bench" --benchmark_repetitions=5 --benchmark_format=json \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

python3 - "$json" "$tree" <<'PY'
import json, subprocess, sys, time
tree = sys.argv[2]
command = ["du", "-s", tree]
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
best = None
counters = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    seconds = b["real_time"] / 1000.0
    best = seconds if best is None else min(best, seconds)
    counters = b
print(f"files {int(counters['files'])}, folders {int(counters['folders'])}, bytes {int(counters['bytes'])} (find: {expected})")
print(f"du -s:               {du * 1000:8.2f} ms (best of 5)")
print(f"calcDirectorySize:   {best * 1000:8.2f} ms (best of 5)  ratio {best / du:.2f}")
if int(counters["bytes"]) != expected:
    sys.exit("the byte total differs from find's")
PY
