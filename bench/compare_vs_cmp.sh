#!/usr/bin/env bash
# Times the compare engine against `cmp -s` on two equal 1 GiB files, warm (both in the page
# cache), in one run, all as whole processes, and prints medians with the fastest and slowest
# run and the ratios of each round; then checks that files of different lengths are answered
# without reading.
#
#   bench/compare_vs_cmp.sh [BUILD_DIR] [WORK_DIR] [RUNS]
#
# BUILD_DIR holds bin/compare_bench (build it in Release). WORK_DIR needs 2 GiB free and
# enough memory to keep both files cached (default /var/tmp). RUNS per tool, at least 5
# (default 7); the tools take turns: cmp, engine, floor, cmp, engine, floor, ...
# Target: the engine at most 1.2x cmp's time.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/bench/timed-runs.sh"
bench_setup compare_bench "${1:-$here/build}" "${2:-/var/tmp}" "${3:-7}"

head -c $((1024 * 1024 * 1024)) /dev/urandom > "$work/a.bin"
cp "$work/a.bin" "$work/b.bin"
head -c $((1024 * 1024 * 1024 - 1)) "$work/a.bin" > "$work/short.bin"
# Warm: both files in the page cache before the first timed run.
cat "$work/a.bin" "$work/b.bin" > /dev/null

cmp_times=(); engine_times=(); floor_times=()
for round in $(seq "$runs"); do
  start=$(now); cmp -s "$work/a.bin" "$work/b.bin"; end=$(now)
  cmp_times+=("$(calc "$end - $start")")
  start=$(now); read -r _ result _ growth < <("$bench" compare "$work/a.bin" "$work/b.bin"); end=$(now)
  [ "$result" = 0 ] || { echo "engine said $result for equal files" >&2; exit 1; }
  engine_times+=("$(calc "$end - $start")"); engine_growth=$growth
  start=$(now); read -r _ result _ _ < <("$bench" floor "$work/a.bin" "$work/b.bin"); end=$(now)
  [ "$result" = 0 ] || { echo "floor said $result for equal files" >&2; exit 1; }
  floor_times+=("$(calc "$end - $start")")
done

echo "equal 1 GiB files, warm, $runs rounds in turns, whole processes, median [fastest-slowest]:"
printf '  cmp -s            %s\n' "$(spread 1 ' s' "${cmp_times[@]}")"
printf '  engine (with hop) %s   %s cmp (target <= 1.20)   %s the read+memcmp floor\n' \
  "$(spread 1 ' s' "${engine_times[@]}")" "$(pair_ratios engine_times cmp_times)" "$(pair_ratios engine_times floor_times)"
printf '  read+memcmp floor %s   %s cmp\n' "$(spread 1 ' s' "${floor_times[@]}")" "$(pair_ratios floor_times cmp_times)"
printf '  engine peak memory growth: %d KiB (two buffers of %d KiB each)\n' "$engine_growth" 4096

read -r seconds result bytes _ < <("$bench" compare "$work/a.bin" "$work/short.bin")
# The count includes the ~100 bytes of /proc/self/io that the count itself reads.
printf 'lengths differ:   %.4f s, result %s, %s bytes read\n' "$seconds" "$result" "$bytes"
