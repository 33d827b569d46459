#!/bin/bash
# Whole processes, start-up included: `morfeta --search` (and --count)
# beside `LC_ALL=C grep -c -F` on the record file of a generated archive of
# a million notes, each command run RUNS times in turn with the others; the
# table gives the median wall time of each in ms, the fastest run in
# brackets, and the ratio of the medians of --search and grep.
#
#   bench/shell/compare-with-grep.sh MORFETA_BINARY SEARCH_BENCHMARK [DIRECTORY] [RUNS]
#
# SEARCH_BENCHMARK (built with -DMORFETA_BENCH=ON) generates the notes; the
# archive is kept in DIRECTORY (default /tmp/morfeta-shell) for later runs.
# Every output goes into a pipe: GNU grep stops at the first match when its
# output is /dev/null, which would time nothing.
set -euo pipefail

binary=$(realpath "$1")
generator=$(realpath "$2")
directory=${3:-/tmp/morfeta-shell}
runs=${4:-25}

mkdir -p "$directory"
cd "$directory"
"$generator" --notes=1000000 --archive-dir=. --once=QQQQQQ >/dev/null 2>&1
printf 'BENCH\r\n 1000000 \r\n\r\nConfiguraPIC\r\n' >DESCRIVE.MRF

MORFETA="$binary" RUNS="$runs" python3 - <<'PY'
import os, statistics, subprocess, time

binary, runs = os.environ["MORFETA"], int(os.environ["RUNS"])
env = dict(os.environ, LC_ALL="C")

def took(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env, check=False)
    return (time.perf_counter() - start) * 1000

def found(term):
    result = subprocess.run([binary, ".", "--search", term, "--count"], capture_output=True, text=True)
    return int(result.stdout)

print("| Term | Found | `--search` | `--search --count` | `grep -c -F` | Ratio |")
print("|---|---|---|---|---|---|")
for term in ["PORTATIL", "OLIVETTI", "QQQQQQ"]:
    times = {"search": [], "count": [], "grep": []}
    for _ in range(runs):
        times["search"].append(took([binary, ".", "--search", term]))
        times["count"].append(took([binary, ".", "--search", term, "--count"]))
        times["grep"].append(took(["grep", "-c", "-F", term, "BENCH.MRF"]))
    shown = {k: f"{statistics.median(v):.1f} ({min(v):.1f})" for k, v in times.items()}
    ratio = statistics.median(times["search"]) / statistics.median(times["grep"])
    print(f"| `{term}` | {found(term):,} | {shown['search']} | {shown['count']} | {shown['grep']} | {ratio:.2f} |")
PY
