#!/usr/bin/env bash
# The idle program's processor time with 303,000 entries shown against the same program with
# home folders shown: the real program on a display of its own, runs of the two in turns
# (A B A B ...), each with a fresh home whose settings put both panes on the folder (the big
# one, or the home folder), its window in front, left alone once the load has settled.
#
#   bench/idle_scale.sh [BUILD_DIR] [SECONDS] [RUNS] [ENTRIES]
#
# BUILD_DIR holds bin/fernhollow and its helper tools (build them in Release); SECONDS measured
# per run (default 20) after 10 s of settling; RUNS of each side, at least 5 (default 5);
# ENTRIES in the big folder (default 303000), made under /var/tmp and removed afterwards.
# On-CPU time is the schedulers' run time of all the program's threads
# (/proc/<pid>/task/*/schedstat, read five times a second) over the measured
# seconds. Each line gives the median and, in
# brackets, the lowest and highest run; the ratio is the median of the pairs' ratios.
# Target: the big folder within 2x of the home folders.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-20}
runs=${3:-5}
entries=${4:-303000}
[ "$runs" -ge 5 ] || { echo "use at least 5 runs" >&2; exit 2; }
program="$build/bin/fernhollow"
[ -x "$program" ] || { echo "no $program: build the fernhollow target first" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup installs it)" >&2; exit 2; }
. "$here/bench/desktop.sh"
work=$(mktemp -d /var/tmp/fh-idle-scale-XXXXXX)
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; stop_desktop; rm -rf "$work"' EXIT
start_desktop "$work"

big="$work/big"
PYTHONPATH="$here/bench" python3 -c 'import sys, folder_scale; folder_scale.make_mixed(sys.argv[1], int(sys.argv[2]))' \
  "$big" "$entries"

# Seconds of run time of all the program's threads over the next SECONDS: every thread's run
# time is read five times a second, so a thread that ends in the middle still counts up to its
# last reading, and one that starts counts from zero.
run_time_over() {
  python3 - "$1" "$2" <<'PY'
import glob, os, sys, time
pid, seconds = sys.argv[1], float(sys.argv[2])
def read():
    out = {}
    for task in glob.glob("/proc/%s/task/*/schedstat" % pid):
        try:
            with open(task) as f: out[task] = int(f.read().split()[0])
        except OSError:
            pass
    return out
first = read()
last = dict(first)
end = time.monotonic() + seconds
while time.monotonic() < end:
    time.sleep(0.2)
    for task, ns in read().items():
        last[task] = ns
print(sum(ns - first.get(task, 0) for task, ns in last.items()) / 1e9)
PY
}

# One run with both panes on the folder; prints the percentage of one core.
measure() {
  local folder=$1 window before after
  fresh_home "$work/home"
  python3 - "$here/tests/ui" "$HOME" "$folder" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import fhui
home, folder = sys.argv[2], sys.argv[3]
paths = fhui.settings_paths(home)
fhui.archive(paths["settings"], "_Settings", fhui.settings(folder, folder))
fhui.archive(paths["statedir"] + "/fernhollow.settings", "fernhollow.settings", {"_skipCheckAndShowAdPanel": True})
PY
  "$program" >"$work/program.log" 2>&1 &
  app=$!
  window=$(timeout 120 xdotool search --sync --name '^Fernhollow Vorn' | head -n1)
  [ -n "$window" ] || { echo "no main window" >&2; cat "$work/program.log" >&2; exit 1; }
  xdotool windowactivate "$window" 2>/dev/null || true
  sleep 10
  busy=$(run_time_over "$app" "$seconds")
  kill "$app"; wait "$app" 2>/dev/null || true; app=
  awk "BEGIN { printf \"%.5f\", $busy / $seconds * 100 }"
}

home_cpu=(); big_cpu=()
for round in $(seq 1 "$runs"); do
  home_cpu+=("$(measure "$work/home")")
  big_cpu+=("$(measure "$big")")
done
stats() {
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.4f %% of a core [%.4f-%.4f]", m, v[1], v[NR] }'
}
ratios=()
for i in "${!home_cpu[@]}"; do ratios+=("$(awk "BEGIN { printf \"%.4f\", ${big_cpu[$i]} / ${home_cpu[$i]} }")"); done
echo "$runs runs of each side, in turns, ${seconds} s each; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "home folders shown:            $(stats "${home_cpu[@]}")"
echo "$entries entries in both panes: $(stats "${big_cpu[@]}")"
echo "ratio (pairs):                 $(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2fx [%.2f-%.2f]", m, v[1], v[NR] }')   (target <= 2x)"
