#!/usr/bin/env bash
# The disk monitor in the real panes: idle wake-ups, the time from a mount to
# both volume pop-ups, and the rebuilds of a burst of ten mounts. Runs the
# benchmark in a private user and mount namespace, where it may mount tmpfs.
#
# usage: bench/mount_monitor.sh [build-dir] (FH_BENCH_IDLE_SECONDS, FH_BENCH_MOUNTS)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/mount_monitor_bench"
[ -x "$bench" ] || bench="$build/bench/mount_monitor_bench"
if [ ! -x "$bench" ]; then
  echo "mount_monitor_bench not built in $build" >&2
  exit 1
fi
if ! unshare -rm true 2>/dev/null; then
  echo "this system refuses user and mount namespaces" >&2
  exit 1
fi
exec unshare -rm "$bench"
