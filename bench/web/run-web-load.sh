#!/bin/bash
# Load on the web view: morfeta --serve on generated archives of 1 M and
# 10 M notes, loaded by wrk (32 connections, 10 s) on the page of a plain
# search and of an every-note search, on 2 cores (taskset -c 0,1, or the
# pair TWO_CORES names) and on
# all; the server's peak memory (VmHWM) after each load; and the first page
# of a plain search at 10 M notes beside `morfeta --search --count` for the
# same term (bench/web/run-first-page.sh).
#
#   bench/web/run-web-load.sh MORFETA_BINARY SEARCH_BENCHMARK [DIRECTORY]
#
# SEARCH_BENCHMARK (built with -DMORFETA_BENCH=ON) generates the notes; the
# archives are kept in DIRECTORY (default /tmp/morfeta-web-load).
set -euo pipefail

binary=$(realpath "$1")
generator=$(realpath "$2")
base=${3:-/tmp/morfeta-web-load}
all_cores="0-$(($(nproc) - 1))"
two_cores=${TWO_CORES:-0,1}

archive() {  # notes
  local directory=$base/$1
  if [ ! -e "$directory/DESCRIVE.MRF" ]; then
    mkdir -p "$directory"
    (cd "$directory" && "$generator" --notes="$1" --archive-dir=. --once=QQQQQQ >/dev/null 2>&1)
    printf 'BENCH\r\n %s \r\n\r\nConfiguraPIC\r\n' "$1" >"$directory/DESCRIVE.MRF"
  fi
  echo "$directory"
}

source "$(dirname "$(realpath "$0")")/server.sh"

peak_mib() { awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$server_pid/status"; }

# wrk's median and 99th percentile in ms, and requests a second.
load() {  # url [wrk script]
  wrk -t 4 -c 32 -d 10s --latency ${2:+-s "$2"} "$1" | wrk_summary
}

echo "| Notes | Cores | Page | median (ms) | 99th (ms) | requests/s | peak memory (MiB) | memory target (MiB) |"
echo "|---|---|---|---|---|---|---|---|"
for notes in 1000000 10000000; do
  directory=$(archive "$notes")
  bytes=$(stat -c %s "$directory/BENCH.MRF")
  target=$((64 + bytes / 10 / 1048576))
  for cores in "$two_cores" "$all_cores"; do
    start_server "$binary" "$cores" "$directory"
    for page in "plain PORTATIL|?q=PORTATIL" "every note NOT-QQQQQQ|?q=NOT-QQQQQQ" \
                "every note, page 50|?q=NOT-QQQQQQ&pagina=50" "a new search each request|"; do
      name=${page%%|*}
      if [[ -z ${page#*|} ]]; then
        result=$(load "$url" "$(dirname "$(realpath "$0")")/new-search-each-request.lua")
      else
        result=$(load "$url${page#*|}")
      fi
      shown_cores=$([ "$cores" = "$two_cores" ] && echo 2 || nproc)
      echo "| $notes | $shown_cores | $name | $result | $(peak_mib) | $target |"
    done
    stop_server
  done
done

echo
# The first page of a search not made before, beside --count, at 10 M notes.
for cores in "$two_cores" "$all_cores"; do
  "$(dirname "$(realpath "$0")")/run-first-page.sh" "$binary" "$(archive 10000000)" "$cores" PORTATIL
  echo
done
