#!/usr/bin/env bash
# A new user's start: how long after the main window maps both panes are drawn in their final
# form (rows and column widths that no longer change), on a display of its own, each run with
# a fresh home folder. Prints the median and, in brackets, the fastest and slowest run.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds bin/startup_bench and the helper tools (build them in Release); RUNS at least 5 (default 7).
# Target: both panes drawn at most 120 ms after the window maps.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
[ "$runs" -ge 5 ] || { echo "use at least 5 runs" >&2; exit 2; }
bench="$build/bin/startup_bench"
[ -x "$bench" ] || { echo "no $bench: build the startup_bench target first" >&2; exit 2; }
# Without its helper tools beside it the program starts with a warning box.
for tool in fh_chown fh_chtime fh_jobhelper; do
  [ -x "$build/bin/$tool" ] || { echo "no $build/bin/$tool: build the $tool target too" >&2; exit 2; }
done
. "$here/bench/desktop.sh"
work=$(mktemp -d /var/tmp/fh-startup-XXXXXX)
trap 'stop_desktop; rm -rf "$work"' EXIT
start_desktop "$work"

maps=(); drawn=()
for run in $(seq 1 "$runs"); do
  fresh_home "$work/home"
  out=$("$bench" 3000 2>/dev/null)
  maps+=("$(awk '$1 == "map_ms" { print $2 }' <<<"$out")")
  # Both panes: the later of the two.
  drawn+=("$(awk '$1 == "pane_drawn_after_map_ms" { if ($2 > m) m = $2; n++ } END { if (n < 2) print "nan"; else print m }' <<<"$out")")
done
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f ms [%.1f-%.1f]", m, v[1], v[NR] }'
}
echo "$runs runs, each a new user; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window mapped after start:       $(stats "${maps[@]}")"
echo "both panes drawn after the map:  $(stats "${drawn[@]}")   (target <= 120 ms)"
