#!/bin/bash
# Whole processes against whole processes: `morfeta DIR --search EXPRESSION
# --count` beside `rg -c -F` and `grep -c -F` (into a pipe, where grep does
# not stop at the first line as it does into /dev/null) for each search of
# bench/queries.txt, on generated archives of 32,768, 1,000,000 and
# 10,000,000 notes, with and without continued notes. Timed by hyperfine
# (each command through the same shell, whose start it subtracts), the page
# cache warm. Prints one markdown table per archive.
#
#   bench/process/run-compare.sh MORFETA SEARCH_BENCHMARK [DIRECTORY] [SIZES]
#
# SEARCH_BENCHMARK (built with -DMORFETA_BENCH=ON) generates the archives,
# kept in DIRECTORY (default /tmp/morfeta-compare) for later runs; SIZES is a
# comma-separated list of note counts.
set -euo pipefail

binary=$(realpath "$1")
generator=$(realpath "$2")
directory=${3:-/tmp/morfeta-compare}
sizes=${4:-32768,1000000,10000000}
source "$(dirname "$(realpath "$0")")/../timing.sh"
for tool in hyperfine rg grep python3; do
  command -v "$tool" >/dev/null || { echo "run-compare: $tool is missing (scripts/install-deps bench)" >&2; exit 2; }
done

compare() {  # name, expression, rg command on FILE
  [[ -z $3 ]] && return
  local rg_command=${3//FILE/"'$file'"}
  local grep_command="${rg_command//rg /grep } | cat"
  local morfeta_command="'$binary' '$archive' --search '$2' --count"
  local found ours rg_ms grep_ms
  found=$(eval "$morfeta_command" || true)
  ours=$(mean_ms "$morfeta_command")
  rg_ms=$(mean_ms "$rg_command")
  grep_ms=$(mean_ms "$grep_command")
  echo "| $1 \`$2\` | $found | $ours | $rg_ms | $grep_ms | $(ratio "$ours" "$rg_ms") | $(ratio "$ours" "$grep_ms") |"
}

echo "cores: $(nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg)"
IFS=, read -r -a counts <<<"$sizes"
for notes in "${counts[@]}"; do
  for kind in continued plain; do
    archive="$directory/$notes-$kind"
    mkdir -p "$archive"
    option=""
    [[ $kind == plain ]] && option=--no-continued
    "$generator" --notes="$notes" --archive-dir="$archive" $option --once=QQQQQQ >/dev/null 2>&1
    printf 'BENCH\r\n %s \r\n\r\nConfiguraPIC\r\n' "$notes" >"$archive/DESCRIVE.MRF"
    file="$archive/BENCH.MRF"
    echo
    echo "### $notes notes, $([[ $kind == plain ]] && echo "no continued notes" || echo "one in 200 continued") ($(($(stat -c %s "$file") / 1000000)) MB)"
    echo
    echo "| Search | Found | morfeta --count (ms) | rg -c -F (ms) | grep -c -F (ms) | ÷ rg | ÷ grep |"
    echo "|---|---|---|---|---|---|---|"
    for_each_query compare
  done
done
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
