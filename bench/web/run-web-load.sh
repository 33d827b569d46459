#!/bin/bash
# Load on the web view: morfeta --serve on generated archives of 1 M and
# 10 M notes, loaded by wrk (32 connections, 10 s) on the page of a plain
# search and of an every-note search, on 2 cores (taskset -c 0,1) and on
# all; the first page of a plain search at 10 M notes beside
# `morfeta --search --count` for the same term (hyperfine, one run);
# the server's peak memory (VmHWM) after each load.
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

archive() {  # notes
  local directory=$base/$1
  if [ ! -e "$directory/DESCRIVE.MRF" ]; then
    mkdir -p "$directory"
    (cd "$directory" && "$generator" --notes="$1" --archive-dir=. --once=QQQQQQ >/dev/null 2>&1)
    printf 'BENCH\r\n %s \r\n\r\nConfiguraPIC\r\n' "$1" >"$directory/DESCRIVE.MRF"
  fi
  echo "$directory"
}

server_pid=""
url=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" && wait "$server_pid" || true; fi
  server_pid=""
}
trap stop_server EXIT

start_server() {  # cores directory; sets server_pid and url
  local out
  out=$(mktemp)
  taskset -c "$1" "$binary" "$2" --serve 0 --quiet >"$out" &
  server_pid=$!
  until [ -s "$out" ]; do sleep 0.01; done
  url=$(head -n 1 "$out")
  rm -f "$out"
}

peak_mib() { awk '/VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$server_pid/status"; }

# wrk's median and 99th percentile in ms, and requests a second.
load() {  # url
  wrk -t 4 -c 32 -d 10s --latency "$1" | awk '
    function ms(text) {
      if (text ~ /us$/) return substr(text, 1, length(text) - 2) / 1000
      if (text ~ /ms$/) return substr(text, 1, length(text) - 2) + 0
      if (text ~ /s$/) return substr(text, 1, length(text) - 1) * 1000
      return text
    }
    $1 == "50%" { median = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Requests/sec:" { rate = $2 }
    END { printf "%.1f | %.1f | %.0f", median, p99, rate }'
}

echo "| Notes | Cores | Page | median (ms) | 99th (ms) | requests/s | peak memory (MiB) | memory target (MiB) |"
echo "|---|---|---|---|---|---|---|---|"
for notes in 1000000 10000000; do
  directory=$(archive "$notes")
  bytes=$(stat -c %s "$directory/BENCH.MRF")
  target=$((64 + bytes / 10 / 1048576))
  for cores in 0,1 "$all_cores"; do
    start_server "$cores" "$directory"
    for page in "plain PORTATIL|?q=PORTATIL" "every note NOT-QQQQQQ|?q=NOT-QQQQQQ" \
                "every note, page 50|?q=NOT-QQQQQQ&pagina=50"; do
      name=${page%%|*}
      result=$(load "$url${page#*|}")
      shown_cores=$([ "$cores" = 0,1 ] && echo 2 || nproc)
      echo "| $notes | $shown_cores | $name | $result | $(peak_mib) | $target |"
    done
    stop_server
  done
done

echo
# The first page of a search not made before: the term in capitals and small
# letters mixed differently each time (the same search, a new address, so no
# page is kept from the one before), beside the whole process of --count,
# alternating; the medians of 11 runs.
directory=$(archive 10000000)
start_server "$all_cores" "$directory"
variant() {  # term number: the term's letters small where the number's bits say
  local term=$1 bits=$2 out="" k
  for ((k = 0; k < ${#term}; ++k)); do
    if (((bits >> k) & 1)); then out+=${term:k:1}; else out+=$(tr A-Z a-z <<<"${term:k:1}"); fi
  done
  echo "$out"
}
now_ns() { date +%s%N; }
pages=() counts=()
for ((run = 1; run <= 11; ++run)); do
  start=$(now_ns)
  curl -s -o /dev/null "${url}?q=$(variant PORTATIL "$run")"
  pages+=($((($(now_ns) - start) / 1000)))
  start=$(now_ns)
  "$binary" "$directory" --search PORTATIL --count >/dev/null
  counts+=($((($(now_ns) - start) / 1000)))
done
median() { printf '%s\n' "$@" | sort -n | sed -n 6p; }
page_us=$(median "${pages[@]}")
count_us=$(median "${counts[@]}")
echo "First page of PORTATIL at 10 M notes, not seen before: $((page_us / 1000)) ms;" \
  "morfeta --search PORTATIL --count: $((count_us / 1000)) ms;" \
  "ratio $(awk -v p="$page_us" -v c="$count_us" 'BEGIN { printf "%.2f", p / c }') (target below 1.5)"
stop_server
