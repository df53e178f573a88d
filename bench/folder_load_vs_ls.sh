#!/usr/bin/env bash
# Loading a folder of 100,000 entries into a file view's rows, against
# `ls -l --color=never` on the same folder in the same run (GNU ls also
# lstats and sorts every entry). Prints both times, the ratio and the peak
# memory of the benchmark process.
#
# usage: bench/folder_load_vs_ls.sh [build-dir] [entries]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
entries=${2:-100000}
bench="$build/bin/folder_load_bench"
[ -x "$bench" ] || bench="$build/bench/folder_load_bench"
if [ ! -x "$bench" ]; then
  echo "folder_load_bench not built in $build" >&2
  exit 1
fi

scratch=$(mktemp -d /tmp/fh-folder-vs-ls-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
folder="$scratch/big"
mkdir "$folder"

# The same mix as the benchmark makes by itself: files of ten kinds, one
# folder in 25, one symbolic link in 100 (to files and folders).
folders=$(( entries / 25 ))
links=$(( entries / 100 ))
files=$(( entries - folders - links ))
exts=(txt jpg png pdf cpp h mp4 zip md json)
(
  cd "$folder"
  for (( i = 0; i < files; i++ )); do printf 'file-%d.%s\0' "$i" "${exts[i % 10]}"; done | xargs -0 touch
  for (( i = 0; i < folders; i++ )); do printf 'folder-%d\0' "$i"; done | xargs -0 mkdir
  for (( i = 0; i < links; i++ )); do
    if (( i % 2 )); then ln -s "folder-$(( i % folders ))" "link-$i"; else ln -s "file-$(( i * 10 )).txt" "link-$i"; fi
  done
)

json="$scratch/bench.json"
FH_BENCH_FOLDER="$folder" "$bench" --benchmark_repetitions=5 --benchmark_format=json \
  --benchmark_out="$json" --benchmark_out_format=json >/dev/null

python3 - "$json" "$folder" "$entries" <<'EOF'
import json, subprocess, sys, time

# ls: the best of five runs after a warm-up.
command = ["ls", "-l", "--color=never", sys.argv[2]]
subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
ls = None
for _ in range(5):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - start
    ls = elapsed if ls is None else min(ls, elapsed)

data = json.load(open(sys.argv[1]))
best = {}
peak = 0.0
before = 0.0
for b in data["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    seconds = b["real_time"] / 1000.0  # reported in milliseconds
    best[b["run_name"]] = min(best.get(b["run_name"], seconds), seconds)
    peak = max(peak, b.get("peak_rss_MiB", 0.0))
    before = max(before, b.get("rss_before_MiB", 0.0))
print(f"entries:                    {int(sys.argv[3])}")
print(f"ls -l --color=never:        {ls * 1000:8.1f} ms (best of 5)")
for name, seconds in best.items():
    name = name.replace("/real_time", "")
    print(f"{name + ':':<28}{seconds * 1000:8.1f} ms (best of 5)  ratio {seconds / ls:.2f}")
print(f"peak RSS of the benchmark:  {peak:8.1f} MiB ({before:.1f} MiB before the first load)")
EOF
