#!/bin/bash
# The first page of a search not made before, beside the whole process of
# `morfeta --search TERM --count` on the same archive, timed in turn in the
# same run (bench/timing.sh): morfeta --serve (and with BEFORE set to
# another build of morfeta, its server too) on CORES, each page asked by
# curl with the term's letters in capitals and small letters mixed anew
# for every run, so that the search is the same, its address new, and no
# kept page answers it (a term of n letters has 2^n - 1 such addresses,
# more than ROUNDS x (RUNS + 1) runs take); curl on a page asked before
# gives the client's own share. Prints a markdown table with the load
# average before and after.
#
#   bench/web/run-first-page.sh MORFETA ARCHIVE_DIRECTORY [CORES] [TERM...]
#
# CORES is a list for taskset (6,7: two cores; all when not given), which
# the servers, curl and --count all run on. ROUNDS and RUNS set how often
# each command runs (bench/timing.sh).
set -euo pipefail

# As hyperfine's preparation of a run: the next mix of capitals of the term
# in the address that curl reads from CONFIG.
if [[ ${1:-} == --next ]]; then
  config=$2
  mapfile -t state <"$config.state"  # address, term, runs so far
  term=${state[1]} run=$((state[2] + 1)) mixed="" bit=0
  for ((k = 0; k < ${#term}; ++k)); do
    letter=${term:k:1}
    if [[ ${letter,,} == "$letter" ]]; then mixed+=$letter; continue; fi
    if (((run >> bit++) & 1)); then mixed+=${letter,,}; else mixed+=$letter; fi
  done
  printf '%s\n%s\n%s\n' "${state[0]}" "$term" "$run" >"$config.state"
  printf 'url = "%s?q=%s"\n' "${state[0]}" "$mixed" >"$config"
  exit 0
fi

binary=$(realpath "$1")
archive=$(realpath "$2")
cores=${3:-0-$(($(nproc) - 1))}
shift $(($# < 3 ? $# : 3))
terms=("$@")
[[ ${#terms[@]} -gt 0 ]] || terms=(PORTATIL NOT-QQQQQQ OLIVETTI-OR-80386 ALM-LIBRO)
self=$(realpath "$0")
source "$(dirname "$self")/../timing.sh"
for tool in hyperfine curl python3; do
  command -v "$tool" >/dev/null || { echo "run-first-page: $tool is missing (scripts/install-deps bench)" >&2; exit 2; }
done
on="taskset -c $cores "
work=$(mktemp -d)
servers=()
stop_servers() {
  for pid in "${servers[@]}"; do kill "$pid" && wait "$pid" || true; done
  rm -rf "$work"
}
trap stop_servers EXIT

start_server() {  # binary name; the address in $work/NAME.address
  $on "$1" "$archive" --serve 0 --quiet >"$work/$2.address" &
  servers+=($!)
  until [ -s "$work/$2.address" ]; do sleep 0.01; done
}
start_server "$binary" ours
[[ -n ${BEFORE:-} ]] && start_server "$(realpath "$BEFORE")" before

echo "cores: $(${on}nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg); $(($(stat -c %s "$archive/BENCH.MRF") / 1000000)) MB"
echo
if [[ -n ${BEFORE:-} ]]; then
  echo "| Search | found | first page (ms) | before (ms) | --count (ms) | page / --count | page asked again (ms) |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| Search | found | first page (ms) | --count (ms) | page / --count | page asked again (ms) |"
  echo "|---|---|---|---|---|---|"
fi
for term in "${terms[@]}"; do
  prepares=() pages=()
  for server in ours ${BEFORE:+before}; do
    address=$(head -n 1 "$work/$server.address")
    printf '%s\n%s\n0\n' "$address" "$term" >"$work/$server.curl.state"
    prepares+=(--prepare "'$self' --next '$work/$server.curl'")
    pages+=("${on}curl -s -o /dev/null -K '$work/$server.curl'")
  done
  address=$(head -n 1 "$work/ours.address")
  again="${on}curl -s -o /dev/null '$address?q=$term'"
  count="$on'$binary' '$archive' --search '$term' --count"
  found=$(eval "$count" || true)
  eval "$again"
  mapfile -t times < <(paired_medians_ms "${prepares[@]}" --prepare true --prepare true \
    "${pages[@]}" "$count" "$again")
  if [[ -n ${BEFORE:-} ]]; then
    echo "| \`$term\` | $found | ${times[0]} | ${times[1]} | ${times[2]} | $(ratio "${times[0]}" "${times[2]}") | ${times[3]} |"
  else
    echo "| \`$term\` | $found | ${times[0]} | ${times[1]} | $(ratio "${times[0]}" "${times[1]}") | ${times[2]} |"
  fi
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
