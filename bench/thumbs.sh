#!/usr/bin/env bash
# The thumbnail grid's benchmark in a real window: starts an X server of its
# own (Xvfb on the first free display from :50), runs thumbs_bench there, and
# stops the server again.
#
# usage: bench/thumbs.sh [build-dir] [seconds of wheel scrolling] [seconds of paging]
#        (FH_BENCH_FOLDER: a folder of photos to use instead of making one)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bench="$build/bin/thumbs_bench"
[ -x "$bench" ] || bench="$build/bench/thumbs_bench"
if [ ! -x "$bench" ]; then
  echo "thumbs_bench not built in $build" >&2
  exit 1
fi
number=50
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
  number=$((number + 1))
done
Xvfb ":$number" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X$number" ] && break
  sleep 0.05
done
DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$bench" "${2:-20}" "${3:-10}"
