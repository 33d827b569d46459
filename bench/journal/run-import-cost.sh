#!/bin/bash
# The import of a whole export into an archive of two notes, by two builds
# of morfeta in turn in the same run (before and after the journal, say):
# each run starts from a copy of an archive the build itself made, so the
# one after finds its journal as a user's would. Prints the median wall
# time of each build and their ratio.
#
#   bench/journal/run-import-cost.sh BEFORE AFTER NOTES_FILE WORK_DIRECTORY [CPUS]
#
# CPUS, when given, is a list for taskset (0,1: two cores). RUNS sets how
# often each build runs (25).
set -euo pipefail

before=$(realpath "$1")
after=$(realpath "$2")
notes=$(realpath "$3")
work=$(realpath "$4")/import-cost
cpus=${5:-}
runs=${RUNS:-25}
on=()
[[ -n $cpus ]] && on=(taskset -c "$cpus")
rm -rf "$work" && mkdir -p "$work"
for build in before after; do
  binary=$before
  [[ $build == after ]] && binary=$after
  mkdir "$work/start-$build"
  printf 'uno\ndue\n' | "$binary" "$work/start-$build" --import - --name BENCH >/dev/null
done
results=$(mktemp)
for ((run = 0; run < runs; ++run)); do
  for build in before after; do
    binary=$before
    [[ $build == after ]] && binary=$after
    rm -rf "$work/archive" && cp -r "$work/start-$build" "$work/archive"
    start=$(date +%s%N)
    "${on[@]}" "$binary" "$work/archive" --import "$notes" >/dev/null
    echo "$build $((($(date +%s%N) - start) / 1000))" >>"$results"
  done
done
echo "cores: $("${on[@]}" nproc); load: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$results" <<'PYTHON'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    build, micros = line.split()
    times.setdefault(build, []).append(int(micros) / 1000)
before, after = (statistics.median(times[b]) for b in ("before", "after"))
print(f"before {before:.1f} ms, after {after:.1f} ms, ratio {after / before:.2f}")
PYTHON
rm -rf "$work" "$results"
