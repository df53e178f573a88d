#!/usr/bin/env bash
# The search walk against find and grep on the same tree, in turns:
# 200 folders of 100 random files and 10 text files each (2,000 text files,
# 100 of them holding "fernquartz"). Each pair is run N times (default 7, at
# least 5) alternating engine and tool after a warm-up, both as whole
# processes; prints the medians with min and max and the median of the ratios
# of each round. Then the peak memory of a content search through one 2 GiB
# file.
#
#   bench/search_vs_find_grep.sh [BUILD_DIR] [RUNS] [WORK_DIR]
#
# BUILD_DIR holds bin/search_walk_bench and bin/search_window_bench (build
# them in Release); the second gives the window figures (a 10 ms heartbeat
# during searches, the end of the worker after Clear or close).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
[ "$runs" -ge 5 ] || { echo "use at least 5 runs" >&2; exit 2; }
. "$here/bench/timed-runs.sh"
bench="$build/bin/search_walk_bench"
[ -x "$bench" ] || { echo "no $bench: build the search_walk_bench target first" >&2; exit 2; }
work=$(mktemp -d "${3:-/var/tmp}/fh-search-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/tree" <<'PY'
import os, random, sys
root = sys.argv[1]
rnd = random.Random(20240601)
words = ("alder birch cedar delta ember fjord grove heath inlet juniper kestrel "
         "lichen meadow nettle orchard pebble quarry rowan sorrel thistle upland vale "
         "willow yarrow").split()
exts = ["bin", "dat", "jpg", "png", "c", "h", "md", "json", "xml", "log"]
text_no = 0
for f in range(200):
    d = os.path.join(root, "folder-%03d-%s" % (f, "%08x" % rnd.getrandbits(32)))
    os.makedirs(d)
    for i in range(100):
        name = "%012x.%s" % (rnd.getrandbits(48), rnd.choice(exts))
        with open(os.path.join(d, name), "wb") as out:
            out.write(rnd.randbytes(rnd.randint(1024, 16384)))
    for i in range(10):
        lines = [" ".join(rnd.choice(words) for _ in range(12)) for _ in range(rnd.randint(20, 120))]
        if text_no % 20 == 0:
            lines.insert(rnd.randrange(len(lines)), "a line with fernquartz in it")
        text_no += 1
        with open(os.path.join(d, "note-%012x.txt" % rnd.getrandbits(48)), "w") as out:
            out.write("\n".join(lines) + "\n")
PY
tree="$work/tree"

# Seconds of one whole process, its output thrown away.
tool_seconds() { python3 -c 'import subprocess, sys, time
t = time.perf_counter(); subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=False); print("%.6f" % (time.perf_counter() - t))' "$@"; }

compare() {
  local label=$1 mode=$2 arg=$3; shift 3
  local engine=() tool=() count expected
  "$bench" "$mode" "$tree" "$arg" >/dev/null; "$@" >/dev/null || true   # warm-up
  count=$("$bench" "$mode" "$tree" "$arg" | awk '{ print $2 }')
  expected=$("$@" | wc -l)
  for (( i = 0; i < runs; i++ )); do
    engine+=("$(tool_seconds "$bench" "$mode" "$tree" "$arg")")
    tool+=("$(LC_ALL=C tool_seconds "$@")")
  done
  printf '%-22s engine %s  tool %s  ratio %s  results %s/%s\n' "$label" \
    "$(spread 1000 ' ms' "${engine[@]}")" "$(spread 1000 ' ms' "${tool[@]}")" "$(pair_ratios engine tool)" \
    "$count" "$expected"
}

echo "tree: $(find "$tree" -type f | wc -l) files, $(du -sh "$tree" | cut -f1); $runs rounds in turns, median [min-max]"
compare 'name "*.txt"' name '*.txt' find "$tree" -name '*.txt'
compare 'content (case)' content fernquartz grep -r -l -F fernquartz "$tree"
compare 'content (no case)' content-i fernquartz env LC_ALL=C grep -r -l -i -F fernquartz "$tree"

mkdir "$work/big"
head -c $((2 * 1024 * 1024 * 1024)) /dev/urandom > "$work/big/big.bin"
read -r seconds count before after < <("$bench" content "$work/big" fernquartz)
echo "2 GiB file: $seconds s, peak RSS $((before / 1024)) MiB before the walk, $((after / 1024)) MiB after"

window="$build/bin/search_window_bench"
if [ -x "$window" ]; then
  "$window" "$tree" "$work/big"
fi
