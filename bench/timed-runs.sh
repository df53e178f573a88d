# Shared by the benchmark scripts that take turns between a reference tool and ours:
#   bench_setup NAME BUILD_DIR WORK_DIR RUNS   checks bin/NAME and RUNS (at least 5), makes the
#                                              work folder; sets bench, work and runs
#   now, calc EXPR, median VALUES...           timing helpers
#   spread SCALE UNIT VALUES...                "median [min-max]" of the values times SCALE
#   pair_ratios OURS THEIRS                    "median [min-max]" of OURS[i] / THEIRS[i] (names of
#                                              two arrays filled in the same rounds)
#   synced COMMAND...                          seconds from a sync to the end of the command and
#                                              of a sync after it, so both sides pay for writing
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
spread() {
  local scale=$1 unit=$2
  shift 2
  printf '%s\n' "$@" | sort -g | awk -v s="$scale" -v u="$unit" '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.3f%s [%.3f-%.3f]", m * s, u, v[1] * s, v[NR] * s }'
}
pair_ratios() {
  local -n ours_=$1 theirs_=$2
  local out=() i
  for i in "${!ours_[@]}"; do out+=("$(calc "${ours_[$i]} / ${theirs_[$i]}")"); done
  printf '%s\n' "${out[@]}" | sort -g | awk '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.2fx [%.2f-%.2f]", m, v[1], v[NR] }'
}
synced() {
  local start end
  sync
  start=$(now)
  "$@" >/dev/null
  sync
  end=$(now)
  calc "$end - $start"
}
