# Shared by the benchmark scripts (sourced): the searches of queries.txt and
# the timing of a shell command.

queries_file=$(dirname "${BASH_SOURCE[0]}")/queries.txt

# Calls `each NAME EXPRESSION RG_COMMAND` for every search of queries.txt;
# RG_COMMAND holds FILE for the record file, or is empty.
for_each_query() {
  local each=$1 line name rest expression command
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    name=${line%% ; *}
    rest=${line#* ; }
    expression=${rest%% ;*}
    command=${rest#* ;}
    command=${command# }
    "$each" "$name" "$expression" "$command"
  done <"$queries_file"
}

# The mean ms of a shell command, the last argument, timed by hyperfine
# with the options before it; hyperfine subtracts the start of the shell it
# runs the command in.
hyperfine_mean_ms() {
  local json
  json=$(mktemp)
  LC_ALL=C hyperfine --style none -i --export-json "$json" "$@" >/dev/null 2>&1
  python3 -c 'import json, sys; print("%.1f" % (json.load(open(sys.argv[1]))["results"][0]["mean"] * 1000))' "$json"
  rm -f "$json"
}

mean_ms() { hyperfine_mean_ms --warmup 2 --min-runs 5 --max-runs 20 "$1"; }

# The same after `seconds` of rest before each run: a process that starts
# on cores that were idle for a while runs its first milliseconds slower
# (on this kind of machine by some 15 ms, rg as much as ours), and a step of
# the real program on the screen always starts after a pause.
mean_ms_after_rest() {  # seconds, command
  hyperfine_mean_ms --warmup 1 --runs 5 --prepare "sleep $1" "$2"
}

# The pages the cache holds a file in, by bench/page_state in the build
# directory `tools`, without the file's name.
page_state_of() { "$1/page_state" "$2" | sed 's/^[^:]*: //'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The median ms of each of several shell commands timed in turn: ROUNDS
# rounds (3 unless set) of one hyperfine run over all of them, RUNS runs
# (5 unless set) of each a round, so that a change in the machine's load
# falls on every command alike. Prints the medians, one a line, in the
# order of the commands.
paired_medians_ms() {
  local json round
  json=$(mktemp -d)
  for ((round = 1; round <= ${ROUNDS:-3}; ++round)); do
    LC_ALL=C hyperfine --style none --warmup 1 --runs "${RUNS:-5}" -i \
      --export-json "$json/$round.json" "$@" >/dev/null 2>&1
  done
  python3 - "$json" <<'PY'
import glob, json, statistics, sys
rounds = [json.load(open(f))["results"] for f in sorted(glob.glob(sys.argv[1] + "/*.json"))]
for k in range(len(rounds[0])):
    times = [t for r in rounds for t in r[k]["times"]]
    print("%.1f" % (statistics.median(times) * 1000))
PY
  rm -rf "$json"
}
