#!/usr/bin/env bash
# 20,000 small files (1 to 16 KiB in 100 folders) copied by `cp -a`, by the copy engine alone
# and through the copy progress window as F5 starts it, on the same data, in turns
# (cp, engine, window, cp, ...). All three are whole processes timed to the end of a `sync`,
# so each pays for writing its data. Each line gives the median and, in brackets, the fastest
# and slowest run; each ratio is the median of the ratios of the runs of one round.
#
#   bench/copy_small_vs_cp.sh [BUILD_DIR] [WORK_DIR] [RUNS]
#
# BUILD_DIR holds bin/copy_bench (build it in Release). WORK_DIR must be on a real disk, not
# tmpfs, with about 600 MiB free (default: /var/tmp). RUNS at least 5 (default 7).
# Target: through the window at most 1.1x cp -a.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${3:-7}
. "$here/bench/timed-runs.sh"
bench_setup copy_bench "$build" "${2:-/var/tmp}" "$runs"
# The window's settings from a home of its own; the offscreen platform's
# warnings about raising windows stay out of the table.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_LOGGING_RULES="default.warning=false"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

python3 "$here/bench/make_small_tree.py" "$work/src"
mkdir -p "$work/out"
echo "Data in $work ($(df -T "$work" | awk 'NR==2 {print $2}')), $runs rounds in turns; load: $(cut -d' ' -f1-3 /proc/loadavg)"
cp_t=(); engine_t=(); panel_t=()
for round in $(seq 1 "$runs"); do
  rm -rf "$work/out/tree"
  cp_t+=("$(synced cp -a "$work/src/tree" "$work/out/tree")")
  rm -rf "$work/out/tree"
  engine_t+=("$(synced "$bench" copy "$work/src" tree "$work/out")")
  diff -r "$work/src/tree" "$work/out/tree" >/dev/null || { echo "the engine's copy differs" >&2; exit 1; }
  rm -rf "$work/out/tree"
  panel_t+=("$(synced "$bench" panel "$work/src" tree "$work/out")")
  diff -r "$work/src/tree" "$work/out/tree" >/dev/null || { echo "the window's copy differs" >&2; exit 1; }
done
echo "cp -a:              $(spread 1 ' s' "${cp_t[@]}")"
echo "engine:             $(spread 1 ' s' "${engine_t[@]}")   ratio $(pair_ratios engine_t cp_t)"
echo "through the window: $(spread 1 ' s' "${panel_t[@]}")   ratio $(pair_ratios panel_t cp_t)   (target <= 1.10x)"
