#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build ($FH_FUZZ_BUILD, made by
# scripts/test) for $FH_FUZZ_SECONDS seconds each, starting from a copy of
# its seed corpus in fuzz/corpus/<name>/. A crashing input is kept in
# <build-dir>/fuzz-artifacts/ and printed in hex.
set -euo pipefail
build=$1
source=$2
fuzz_build=${FH_FUZZ_BUILD:-}
seconds=${FH_FUZZ_SECONDS:-60}

shopt -s nullglob
fuzzers=()
if [ -n "$fuzz_build" ]; then
  fuzzers=("$fuzz_build"/bin/*_fuzz)
fi
if [ ${#fuzzers[@]} -eq 0 ]; then
  echo "note: no fuzz build (set FH_FUZZ_BUILD to a tree configured with -DFH_FUZZ=ON); nothing to run"
  exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer" _fuzz)
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds=("$source/fuzz/corpus/$name"/*)
  if [ ${#seeds[@]} -gt 0 ]; then
    cp -- "${seeds[@]}" "$corpus"/
  fi
  echo "== $name: ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$corpus"; then
    status=1
    for artifact in "$artifacts/$name-"*; do
      echo "-- $artifact"
      od -A x -t x1z "$artifact" | head -40
    done
  fi
done
exit $status
