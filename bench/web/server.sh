# Shared by the web benchmark scripts (sourced): one `morfeta --serve` at a
# time, on a port the system chooses, stopped when the script ends.

server_pid=""
url=""
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" && wait "$server_pid" || true; fi
  server_pid=""
}
trap stop_server EXIT

start_server() {  # binary cores directory; sets server_pid and url
  local out
  out=$(mktemp)
  taskset -c "$2" "$1" "$3" --serve 0 --quiet >"$out" &
  server_pid=$!
  until [ -s "$out" ]; do sleep 0.01; done
  url=$(head -n 1 "$out")
  rm -f "$out"
}

# wrk's median and 99th percentile in ms, and requests a second, from its
# output on the standard input.
wrk_summary() { awk -f "$(dirname "${BASH_SOURCE[0]}")/wrk-summary.awk"; }
