#!/bin/bash
# Whole processes against whole processes on one archive, each pair of
# commands timed in turn in the same run (bench/timing.sh): for every
# search of bench/queries.txt `morfeta --search EXPRESSION --count` beside
# `rg -c -F` and the floor (bench/floor); the same searches printing every
# found note beside rg printing the same lines; --export as text, CSV and
# JSON beside rg printing every line; and --check. Prints markdown tables
# with the load average, and the pages the cache holds the record file in
# (bench/page_state, built beside READ_FLOOR), before and after.
#
#   bench/paired/run-paired.sh MORFETA READ_FLOOR ARCHIVE_DIRECTORY [CPUS]
#
# CPUS, when given, is a list for taskset (0,1: two cores); the archive is
# one that realistic_archive or search_benchmark made (BENCH.MRF).
# ROUNDS and RUNS set how often each command runs (bench/timing.sh); with
# BEFORE set to another build of morfeta, each count is timed with it too,
# in the same turns.
set -euo pipefail

binary=$(realpath "$1")
floor=$(realpath "$2")
archive=$(realpath "$3")
cpus=${4:-}
source "$(dirname "$(realpath "$0")")/../timing.sh"
for tool in hyperfine rg python3; do
  command -v "$tool" >/dev/null || { echo "run-paired: $tool is missing (scripts/install-deps bench)" >&2; exit 2; }
done
file="$archive/BENCH.MRF"
on=""
[[ -n $cpus ]] && on="taskset -c $cpus "
page_state() { page_state_of "$(dirname "$floor")" "$file"; }

echo "cores: $(${on}nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg); $(($(stat -c %s "$file") / 1000000)) MB"
echo "page cache before: $(page_state)"

floor_ms=$(paired_medians_ms "$on'$floor' '$file'")
echo
echo "Floor (threads reading the file and testing two bytes): $floor_ms ms"

counts() {  # name, expression, rg command on FILE
  [[ -z $3 ]] && return
  local rg_command="$on${3//FILE/"'$file'"}"
  rg_command=${rg_command//| rg/| $on rg}
  local ours="$on'$binary' '$archive' --search '$2' --count"
  local found times
  found=$(eval "$ours" || true)
  if [[ -n ${BEFORE:-} ]]; then
    mapfile -t times < <(paired_medians_ms "$ours" "$rg_command" \
      "$on'$(realpath "$BEFORE")' '$archive' --search '$2' --count")
    echo "| $1 \`$2\` | $found | ${times[2]} | ${times[0]} | ${times[1]} | $(ratio "${times[0]}" "${times[1]}") | $(ratio "${times[0]}" "$floor_ms") |"
    return
  fi
  mapfile -t times < <(paired_medians_ms "$ours" "$rg_command")
  echo "| $1 \`$2\` | $found | ${times[0]} | ${times[1]} | $(ratio "${times[0]}" "${times[1]}") | $(ratio "${times[0]}" "$floor_ms") |"
}

listings() {  # name, expression, rg command on FILE
  [[ -z $3 ]] && return
  local rg_command="$on${3//FILE/"'$file'"}"
  rg_command=${rg_command//| rg/| $on rg}
  rg_command="${rg_command// -c / } >/dev/null"
  local ours="$on'$binary' '$archive' --search '$2' >/dev/null 2>&1"
  local times
  mapfile -t times < <(paired_medians_ms "$ours" "$rg_command")
  echo "| $1 \`$2\` | ${times[0]} | ${times[1]} | $(ratio "${times[0]}" "${times[1]}") |"
}

echo
if [[ -n ${BEFORE:-} ]]; then
  echo "| Search | Found | before (ms) | morfeta --count (ms) | rg -c -F (ms) | ÷ rg | ÷ floor |"
  echo "|---|---|---|---|---|---|---|"
else
  echo "| Search | Found | morfeta --count (ms) | rg -c -F (ms) | ÷ rg | ÷ floor |"
  echo "|---|---|---|---|---|---|"
fi
for_each_query counts

echo
echo "| Search, every found note printed | morfeta --search (ms) | rg -F (ms) | ÷ rg |"
echo "|---|---|---|---|"
for_each_query listings

mapfile -t times < <(paired_medians_ms \
  "$on'$binary' '$archive' --export >/dev/null" \
  "$on'$binary' '$archive' --export --format csv >/dev/null" \
  "$on'$binary' '$archive' --export --format json >/dev/null" \
  "${on}rg -v -F QQQQQQ '$file' >/dev/null" \
  "$on'$binary' '$archive' --check >/dev/null")
echo
echo "| Every note | ms | ÷ export as text | ÷ rg -F |"
echo "|---|---|---|---|"
echo "| --export (text) | ${times[0]} | 1.00 | $(ratio "${times[0]}" "${times[3]}") |"
echo "| --export --format csv | ${times[1]} | $(ratio "${times[1]}" "${times[0]}") | $(ratio "${times[1]}" "${times[3]}") |"
echo "| --export --format json | ${times[2]} | $(ratio "${times[2]}" "${times[0]}") | $(ratio "${times[2]}" "${times[3]}") |"
echo "| rg -v -F QQQQQQ (every line printed) | ${times[3]} | | 1.00 |"
echo "| --check | ${times[4]} | | |"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page cache after: $(page_state)"
