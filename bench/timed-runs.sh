# Shared by the benchmark scripts that take turns between a reference tool and ours:
#   bench_setup NAME BUILD_DIR WORK_DIR RUNS   checks bin/NAME and RUNS (at least 5), makes the
#                                              work folder; sets bench, work and runs
#   now, calc EXPR, median VALUES...           timing helpers
bench_setup() {
  bench="$2/bin/$1"
  runs=$4
  [ "$runs" -ge 5 ] || { echo "use at least 5 runs" >&2; exit 2; }
  [ -x "$bench" ] || { echo "no $bench: build the $1 target first" >&2; exit 2; }
  work=$(mktemp -d "$3/fh-$1-XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
now() { date +%s.%N; }
calc() { awk "BEGIN { printf \"%.4f\", $1 }"; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
