# Reads what `wrk --latency` prints and writes its median and 99th
# percentile in ms and its requests a second, as cells of a markdown row:
# "median | 99th | rate". Shared by the web benchmarks.
function ms(text) {
  if (text ~ /us$/) return substr(text, 1, length(text) - 2) / 1000
  if (text ~ /ms$/) return substr(text, 1, length(text) - 2) + 0
  if (text ~ /s$/) return substr(text, 1, length(text) - 1) * 1000
  return text
}
$1 == "50%" { median = ms($2) }
$1 == "99%" { p99 = ms($2) }
$1 == "Requests/sec:" { rate = $2 }
END { printf "%.2f | %.1f | %.0f", median, p99, rate }
