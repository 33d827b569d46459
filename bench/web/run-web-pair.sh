#!/bin/bash
# Two builds of the server in turns, in one run: for each set of cores
# (2: taskset -c 0,1, and all), ROUNDS rounds (default 3) of BEFORE then
# AFTER, each a whole `morfeta --serve` process loaded by wrk (32
# connections, 5 s) on a note's JSON answer (where the cost of each request
# beside the page's own shows most) and on the page of a plain search; wrk
# runs off the server's two cores. Prints a markdown table with the load
# average before and after.
#
#   bench/web/run-web-pair.sh BEFORE AFTER ARCHIVE_DIRECTORY
#
# ARCHIVE_DIRECTORY holds an archive that search_benchmark or
# realistic_archive made (BENCH.MRF), as run-web-load.sh keeps them.
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
directory=$(realpath "$3")
rounds=${ROUNDS:-3}
all_cores="0-$(($(nproc) - 1))"
command -v wrk >/dev/null || { echo "run-web-pair: wrk is missing (scripts/install-deps bench)" >&2; exit 2; }

source "$(dirname "$(realpath "$0")")/server.sh"

# wrk's median and 99th percentile in ms, and requests a second.
load() {  # url cores
  taskset -c "$2" wrk -t 4 -c 32 -d 5s --latency "$1" | wrk_summary
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| Cores | Round | Build | Page | median (ms) | 99th (ms) | requests/s |"
echo "|---|---|---|---|---|---|---|"
for cores in 0,1 "$all_cores"; do
  shown_cores=$([ "$cores" = 0,1 ] && echo 2 || nproc)
  load_cores=$([ "$cores" = 0,1 ] && echo "2-$(($(nproc) - 1))" || echo "$all_cores")
  for round in $(seq 1 "$rounds"); do
    for build in before after; do
      start_server "$([ "$build" = before ] && echo "$before" || echo "$after")" "$cores" "$directory"
      for page in "note|api/nota/1" "plain PORTATIL|?q=PORTATIL"; do
        echo "| $shown_cores | $round | $build | ${page%%|*} | $(load "$url${page#*|}" "$load_cores") |"
      done
      stop_server
    done
  done
done
echo
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
