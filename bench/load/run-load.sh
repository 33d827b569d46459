#!/bin/bash
# Load run of the real program on an archive of a million notes, in a
# terminal of its own (tmux, 80 x 25): the archive opened, one search with
# each operator (and one within the previous result), a search that finds
# every note, browsing, a listing, and the exit. For each step it prints the
# time the screen took to show the answer and the program's peak memory so
# far (VmHWM); beside each search of bench/queries.txt, the time
# `rg -c -F` takes for the same work on the same record file (hyperfine),
# back to back and after half a second of rest before each run, as each
# step of the program starts after the pause of the typing.
# Before and after, it prints the load, the pages the cache holds the record
# file in (bench/page_state) and the read floor (bench/read_floor), both
# built beside SEARCH_BENCHMARK: the floor on few cores moves several times
# over with the size of those pages.
# A step's time runs from the key that starts it to the arrival in tmux of
# the last output written before the screen showed the answer: tmux hands
# the pane's output as it comes to bench/load/output-times.py, so the time
# holds nothing of how often the script looks at the screen.
#
#   bench/load/run-load.sh MORFETA_BINARY SEARCH_BENCHMARK [DIRECTORY] [NOTES]
#
# With CPUS set (say CPUS=0,1), the program and rg run on those cores alone
# (taskset), while tmux and this script keep the others.
# SEARCH_BENCHMARK (built with -DMORFETA_BENCH=ON) generates the notes; the
# archive is kept in DIRECTORY (default /tmp/morfeta-load) for later runs.
set -euo pipefail

binary=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
source "$here/../timing.sh"
generator=$(realpath "$2")
directory=${3:-/tmp/morfeta-load}
notes=${4:-1000000}

mkdir -p "$directory"
cd "$directory"
"$generator" --notes="$notes" --archive-dir=. --once=QQQQQQ >/dev/null 2>&1
printf 'BENCH\r\n %s \r\n\r\nConfiguraPIC\r\n' "$notes" >DESCRIVE.MRF
file_bytes=$(stat -c %s BENCH.MRF)

socket=$(mktemp -u /tmp/morfeta-load-XXXXXX)
tm() { tmux -S "$socket" "$@"; }
cleanup() { tm kill-server 2>/dev/null || true; }
trap cleanup EXIT

tools=$(dirname "$generator")
page_state() { page_state_of "$tools" BENCH.MRF; }
floor_ms() { mean_ms "${CPUS:+taskset -c $CPUS }'$tools/read_floor' BENCH.MRF"; }
state_before="page cache: $(page_state); read floor: $(floor_ms) ms"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The ms from `start` (now_ms) to the last output that arrived before now.
answered_ms() {
  local seen
  seen=$(date +%s.%N)
  sleep 0.05  # a piece tmux had at `seen` is written down by then
  awk -v start="$1" -v seen="$seen" '$1 <= seen { last = $1 }
    END { printf "%d", last * 1000 - start }' "$output_times"
}
screen() { tm capture-pane -p -t load; }
# The lowest row with something on it.
last_row() { screen | grep -v '^ *$' | tail -n 1; }
wait_until() {  # command [timeout seconds]
  local deadline=$(($(now_ms) + ${2:-600} * 1000))
  until eval "$1"; do
    if (($(now_ms) > deadline)); then
      echo "timed out waiting for: $1" >&2
      screen >&2
      exit 1
    fi
    sleep 0.01
  done
}
shows() { screen | grep -qF -- "$1"; }
peak_mib() { awk '/VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }

tm -f /dev/null new-session -d -s load -x 80 -y 25 -e TERM=tmux-256color -e LC_ALL=C.UTF-8 \
  "exec ${CPUS:+taskset -c $CPUS} '$binary'"
tm set-option -t load remain-on-exit on >/dev/null
output_times=$(mktemp /tmp/morfeta-load-times-XXXXXX)
trap 'cleanup; rm -f "$output_times"' EXIT
tm pipe-pane -t load -o "exec python3 -u '$here/output-times.py' >>'$output_times'"
pid=$(tm display-message -p -t load '#{pane_pid}')
wait_until '[[ -s $output_times ]]' 10
wait_until 'shows Ortavi' 10

echo "cores: $(nproc)${CPUS:+, the program and rg on $CPUS}; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "before: $state_before"
echo
echo "| Step | Answer | On screen (ms) | rg -c -F (ms) | ÷ rg | rg after rest (ms) | ÷ that | Peak memory (MiB) |"
echo "|---|---|---|---|---|---|---|---|"
start=$(now_ms)
tm send-keys -t load x
wait_until 'shows "Immette i nuovi records"'
echo "| key at the credits, archive of $notes notes opened | main menu | $(answered_ms "$start") | | | | | $(peak_mib) |"

tm send-keys -t load r Enter
wait_until 'shows RICERCA'

every_note_ms=""
search() {  # name, expression, rg command on FILE (or nothing)
  local expression=$2 start count rg_ms="" shown_ratio="" rested_ms="" rested_ratio=""
  tm send-keys -t load -l -- "$expression"
  wait_until "last_row | grep -qF -- '$expression'"
  start=$(now_ms)
  tm send-keys -t load Enter
  # Done when a new, empty expression field stands under the count line.
  wait_until "last_row | grep -q '^? ? ►▬'"
  local took
  took=$(answered_ms "$start")
  count=$(screen | grep -o 'Records trovati n\. [0-9]*' | tail -n 1 | awk '{print $4}')
  if [[ -n $3 ]]; then
    rg_ms=$(mean_ms "${CPUS:+taskset -c $CPUS }${3//FILE/BENCH.MRF}")
    shown_ratio=$(ratio "$took" "$rg_ms")
    rested_ms=$(mean_ms_after_rest 0.5 "${CPUS:+taskset -c $CPUS }${3//FILE/BENCH.MRF}")
    rested_ratio=$(ratio "$took" "$rested_ms")
  fi
  [[ $1 == "every note" ]] && every_note_ms=$took
  echo "| $1 \`$expression\` | $count found | $took | $rg_ms | $shown_ratio | $rested_ms | $rested_ratio | $(peak_mib) |"
}

for_each_query search
search "every note, again" NOT-QQQQQQ ''
after_all=$(peak_mib)

# Browsing the million found notes: the first ten, then Esc.
tm send-keys -t load Enter
wait_until 'shows "Immette i nuovi records"'
tm send-keys -t load v Enter
wait_until 'shows "P = Stampa"'
start=$(now_ms)
for _ in 1 2 3 4 5 6 7 8 9; do tm send-keys -t load Space; done
wait_until 'screen | grep -q "^0010 "'
echo "| browsing: nine keys, note 1 to note 10 shown | | $(answered_ms "$start") | | | | | $(peak_mib) |"
tm send-keys -t load Escape
wait_until 'shows "Immette i nuovi records"'

# A listing of the last ten of the first 9999 notes (it shows 20 a second).
tm send-keys -t load t Enter
wait_until 'shows Video'
tm send-keys -t load Enter
wait_until 'shows "Iniziando da ? "'
tm send-keys -t load -l 9990
tm send-keys -t load Enter
wait_until 'shows "Terminando a ? "'
tm send-keys -t load -l 9999
start=$(now_ms)
tm send-keys -t load Enter
wait_until 'shows "9999 "'
echo "| listing of notes 9990 to 9999 on the screen | | $(answered_ms "$start") | | | | | $(peak_mib) |"
tm send-keys -t load x
wait_until 'shows "Immette i nuovi records"'

# A listing from note 1 to the last, stopped with Esc.
tm send-keys -t load t Enter
wait_until 'shows Video'
tm send-keys -t load Enter
wait_until 'shows "Iniziando da ? "'
tm send-keys -t load Enter
wait_until 'shows "Terminando a ? "'
tm send-keys -t load Enter
wait_until 'shows "   5 "'
tm send-keys -t load Escape
sleep 0.5
listed=$(screen | grep -o '^ *[0-9]\+ ' | tail -n 1 | tr -d ' ')
sleep 0.5
again=$(screen | grep -o '^ *[0-9]\+ ' | tail -n 1 | tr -d ' ')
[[ $listed == "$again" ]] || { echo "the listing went on after Esc" >&2; exit 1; }
echo "| listing of all $notes notes, Esc after note 5 | stopped at note $listed | | | | | | $(peak_mib) |"
tm send-keys -t load x
wait_until 'shows "Immette i nuovi records"'

tm send-keys -t load Escape
wait_until 'shows Confermo'
tm send-keys -t load C
wait_until 'shows "E'"'"' confermata"'
tm send-keys -t load Enter
wait_until '[[ $(tm display-message -p -t load "#{pane_dead}") == 1 ]]' 10

file_mib=$(awk -v b="$file_bytes" 'BEGIN { printf "%.1f", b / 1048576 }')
target=$(awk -v b="$file_bytes" 'BEGIN { printf "%.1f", 0.2 * b / 1048576 + 20 }')
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "after: page cache: $(page_state); read floor: $(floor_ms) ms"
echo "record file: $file_mib MiB; peak memory after every search: $after_all MiB;" \
  "target (0.2 times the record file + 20 MiB): $target MiB; every note on screen: $every_note_ms ms"
awk -v peak="$after_all" -v target="$target" 'BEGIN { exit !(peak < target) }' &&
  echo "peak memory under the target" || { echo "peak memory OVER the target"; exit 1; }
