#!/bin/bash
# An import of every note of an archive, as --export writes them, into an
# empty directory: two builds of morfeta in turn in the same run, each
# timed and its peak memory taken by /usr/bin/time -v. Prints a markdown
# table (median wall time, user and system time, peak) and the load average
# before and after.
#
#   bench/import/run-import.sh BEFORE AFTER ARCHIVE_DIRECTORY TARGET_DIRECTORY [CPUS]
#
# ARCHIVE_DIRECTORY holds an archive that realistic_archive made; its
# export is written once beside it (notes.txt). TARGET_DIRECTORY is where
# the imports make their archive (a directory on the disk, or on a tmpfs
# such as /dev/shm to leave the disk out). CPUS, when given, is a list for
# taskset (0,1: two cores). RUNS sets how often each build runs (3).
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
archive=$(realpath "$3")
target=$4
cpus=${5:-}
runs=${RUNS:-3}
on=()
[[ -n $cpus ]] && on=(taskset -c "$cpus")
notes="$archive/notes.txt"
[[ -s $notes ]] || "$after" "$archive" --export >"$notes"

echo "cores: $("${on[@]}" nproc); load before: $(cut -d' ' -f1-3 /proc/loadavg);" \
  "$(wc -l <"$notes") lines, $(($(stat -c %s "$notes") / 1000000)) MB"
results=$(mktemp)
for ((run = 0; run < runs; ++run)); do
  for build in before after; do
    binary=$before
    [[ $build == after ]] && binary=$after
    rm -rf "$target/import-bench" && mkdir -p "$target/import-bench"
    /usr/bin/time -v "${on[@]}" "$binary" "$target/import-bench" --import "$notes" \
      --name BENCH 2>"$results.time" >/dev/null
    awk -v build="$build" -F': ' '
      /Elapsed/ { n = split($2, t, ":"); wall = t[n] + (n > 1 ? 60 * t[n - 1] : 0) }
      /User time/ { user = $2 } /System time/ { sys = $2 }
      /Maximum resident/ { peak = $2 }
      END { print build, wall, user, sys, peak }' "$results.time" >>"$results"
  done
done
rm -rf "$target/import-bench" "$results.time"
echo
echo "| Build | wall (s) | user (s) | system (s) | peak (MiB) |"
echo "|---|---|---|---|---|"
python3 - "$results" <<'PYTHON'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    build, *values = line.split()
    rows.setdefault(build, []).append([float(v) for v in values])
for build in ("before", "after"):
    columns = list(zip(*rows[build]))
    wall, user, system, peak = (statistics.median(c) for c in columns)
    print(f"| {build} | {wall:.2f} | {user:.2f} | {system:.2f} | {peak / 1024:.0f} |")
PYTHON
rm -f "$results"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
