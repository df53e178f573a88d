#!/usr/bin/env bash
# Times unpacking an archive of 20,000 entries in the console window against unzip with its
# output thrown away, in one run, both as whole processes, and prints medians with the fastest
# and slowest run and the ratios of each round.
#
#   bench/unzip_vs_console.sh [BUILD_DIR] [WORK_DIR] [RUNS]
#
# BUILD_DIR holds bin/unzip_console_bench (build it in Release). RUNS per side, at least 5
# (default 7); the two take turns: unzip, console, unzip, console, ... The target folder is
# removed between runs, untimed. Target: the console at most 1.3x unzip >/dev/null.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/timed-runs.sh"
bench_setup unzip_console_bench "${1:-$here/build}" "${2:-/var/tmp}" "${3:-7}"

# 20,000 small files (64 B to 2 KiB) in 100 folders.
python3 - "$work/many.zip" <<'PY'
import random, sys, zipfile
random.seed(1)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for d in range(100):
        for f in range(200):
            z.writestr("tree/d%03d/file-%03d.txt" % (d, f), "%d " % f * random.randint(16, 512))
PY
unzip -Z1 "$work/many.zip" > /dev/null

plain=(); console=()
for round in $(seq "$runs"); do
  rm -rf "$work/out"; sync
  start=$(now); unzip -D "$work/many.zip" -d "$work/out" > /dev/null; end=$(now)
  plain+=("$(calc "$end - $start")")
  [ "$(find "$work/out" -type f | wc -l)" = 20000 ] || { echo "unzip left files out" >&2; exit 1; }
  rm -rf "$work/out"; sync
  start=$(now); read -r _ characters status < <("$bench" "$work/many.zip" "$work/out" 2>/dev/null); end=$(now)
  [ "$status" = 0 ] || { echo "the console's unzip ended with $status" >&2; exit 1; }
  [ "$(find "$work/out" -type f | wc -l)" = 20000 ] || { echo "the console left files out" >&2; exit 1; }
  console+=("$(calc "$end - $start")")
done
echo "unpacking 20,000 entries, $runs rounds in turns, whole processes, median [fastest-slowest]:"
printf '  unzip >/dev/null  %s\n' "$(spread 1 ' s' "${plain[@]}")"
printf '  in the console    %s   %s (target <= 1.30), %d characters of output shown\n' \
  "$(spread 1 ' s' "${console[@]}")" "$(pair_ratios console plain)" "$characters"
