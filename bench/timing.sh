# Shared by the shell benchmarks; sourced with $work set to their scratch directory.

# Wall time of the best of $runs runs (default 5), in milliseconds.
best_ms() {
  best=""
  i=0
  while [ "$i" -lt "${runs:-5}" ]; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    took=$(($(date +%s%N) - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
    i=$((i + 1))
  done
  awk -v ns="$best" 'BEGIN { printf "%.1f", ns / 1e6 }'
}

# Peak resident memory of one run, in KiB.
peak_kib() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
  tail -n 1 "$work/peak"
}

# Processor time (perf stat's task clock) of one run of a command, in milliseconds; empty where
# perf cannot count.
task_ms() {
  perf stat -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '$3 ~ /^task-clock/ { printf "%.2f", $1 }'
}
