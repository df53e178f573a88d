#!/usr/bin/env bash
# How often the idle program wakes up and how much processor time it takes:
# the real program on its own Xvfb display with a window manager, a private
# session bus and a fresh home, left alone, first with its window shown and
# then with the window unmapped (as a minimised or hidden window is).
#
#   bench/idle_wakeups.sh [BUILD_DIR] [SECONDS]
#
# BUILD_DIR holds bin/fernhollow (a Release build gives the figures that
# count; default build/). SECONDS per phase, default 60.
#
# Wake-ups are the voluntary context switches of all the program's threads
# (each sleep that ends is one), on-CPU time the schedulers' run time of all
# threads (/proc/<pid>/task/*/schedstat), both counted over the phase. The
# program's own timers: the gauges every 1.5 s and the date columns every
# 60 s, about 0.68 wake-ups a second. Targets: at most 1.1 times that, and
# at most 0.01 % of one core.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
seconds=${2:-60}
program="$build/bin/fernhollow"
[ -x "$program" ] || { echo "no $program: build the fernhollow target first" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing (scripts/setup installs it)" >&2; exit 2; }
. "$here/bench/desktop.sh"

work=$(mktemp -d /tmp/fh-idle-bench-XXXXXX)
app=
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; stop_desktop; rm -rf "$work"' EXIT
start_desktop "$work"
fresh_home "$work/home"
mkdir -p "$XDG_STATE_HOME/Fernhollow"
# No recommendation panel: the figures are of the main window alone.
python3 - "$here/tests/ui" "$XDG_STATE_HOME/Fernhollow/fernhollow.settings" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import fhui
fhui.archive(sys.argv[2], "fernhollow.settings", {"_skipCheckAndShowAdPanel": True})
PY

"$program" >"$work/program.log" 2>&1 &
app=$!
window=$(timeout 60 xdotool search --sync --name '^Fernhollow Vorn' | head -n1)
[ -n "$window" ] || { echo "no main window" >&2; exit 1; }
# Let launching, the first folder loads and the first ticks pass.
sleep 5

# "<voluntary switches> <run time in ns>" summed over the threads alive now,
# and per thread name for the breakdown.
sample() {
  python3 - "$app" <<'PY'
import glob, os, sys
pid = sys.argv[1]
out = {}
for task in glob.glob("/proc/%s/task/*" % pid):
    try:
        with open(task + "/comm") as f: name = f.read().strip()
        with open(task + "/schedstat") as f: run_ns = int(f.read().split()[0])
        with open(task + "/status") as f:
            vol = next(int(l.split()[1]) for l in f if l.startswith("voluntary_ctxt_switches"))
    except (OSError, StopIteration):
        continue
    out[os.path.basename(task)] = (name, vol, run_ns)
for tid, (name, vol, run) in out.items():
    print(tid, name.replace(" ", "_"), vol, run)
PY
}

phase() {
  local label=$1 before after
  before=$(sample)
  sleep "$seconds"
  after=$(sample)
  python3 - "$label" "$seconds" "$before" "$after" <<'PY'
import sys
label, seconds = sys.argv[1], float(sys.argv[2])
def parse(text):
    rows = {}
    for line in text.splitlines():
        tid, name, vol, run = line.split()
        rows[tid] = (name, int(vol), int(run))
    return rows
before, after = parse(sys.argv[3]), parse(sys.argv[4])
wakeups = run = 0
per = {}
for tid, (name, vol, ns) in after.items():
    v0, r0 = before.get(tid, (name, 0, 0))[1:]
    wakeups += vol - v0
    run += ns - r0
    w, r = per.get(name, (0, 0))
    per[name] = (w + vol - v0, r + ns - r0)
own = 1 / 1.5 + 1 / 60
print("%-9s wake-ups %.2f/s (%.2fx the program's timers, target 1.1x), on-CPU %.4f %% of a core (target 0.01 %%)"
      % (label, wakeups / seconds, wakeups / seconds / own, run / 1e9 / seconds * 100))
for name, (w, r) in sorted(per.items(), key=lambda kv: -kv[1][0]):
    if w or r:
        print("          %-20s %6d wake-ups  %8.3f ms" % (name, w, r / 1e6))
PY
}

kill -0 "$app" 2>/dev/null || { echo "the program ended:" >&2; cat "$work/program.log" >&2; exit 1; }
phase shown
xdotool windowunmap "$window"
sleep 1
phase unmapped
