#!/bin/sh
# The window after a storm of keys: $KEYS keys (default 3000) typed by xdotool at once into
# magazin-window on an X server of its own (Xvfb, no window manager), a menu of 100 entries, the
# selection moved an entry a key, Home at every hundredth. Measured: the time from the last key
# sent to idle, that is to the last tick of processor time the reader uses (read from /proc every
# 10 ms, idle once 0.5 s pass without one), and the processor time the storm cost. Goal: idle
# within 1 s of the last key. The best of $RUNS runs (default 3).
# Needs Xvfb and xdotool (Debian packages xvfb, xdotool).
# Usage: bench/window_keys.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
window=${WINDOW:-$build/magazin-window}
if [ ! -x "$window" ]; then echo "window_keys: $window fehlt, bitte erst bauen" >&2; exit 2; fi
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then echo "window_keys: $tool fehlt" >&2; exit 2; fi
done
keys=${KEYS:-3000}
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-keys-XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

name=window_keys
. bench/xvfb.sh
make_menu_issue "$work/menu"
start_xvfb
typed=$(awk -v n="$keys" 'BEGIN { for (i = 1; i <= n; i++) printf (i % 100 == 0 ? "Home " : "Down ") }')
now_ms() { date +%s%3N; }

# One run: milliseconds from the last key to idle, processor milliseconds, milliseconds the sending took.
one_run() {
  "$window" "$work/menu" >/dev/null 2>&1 &
  pid=$!
  id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool windowfocus --sync "$id"
  sleep 1
  before=$(cpu_ticks "$pid")
  start=$(now_ms)
  # shellcheck disable=SC2086
  xdotool key --delay 0 $typed
  sent=$(now_ms)
  last=$(cpu_ticks "$pid") last_at=$sent
  while [ $(($(now_ms) - last_at)) -lt 500 ]; do
    sleep 0.01
    t=$(cpu_ticks "$pid")
    if [ "$t" != "$last" ]; then last=$t last_at=$(now_ms); fi
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$((last_at - sent)) $(((last - before) * 1000 / ticks)) $((sent - start))"
}

best_idle="" best_cpu="" best_send=""
i=0
while [ "$i" -lt "$runs" ]; do
  set -- $(one_run)
  if [ -z "$best_idle" ] || [ "$1" -lt "$best_idle" ]; then best_idle=$1 best_cpu=$2 best_send=$3; fi
  i=$((i + 1))
done
printf '%s Tasten auf einmal (gesendet in %s ms): untätig %s ms nach der letzten (Ziel: unter 1000 ms), ' \
  "$keys" "$best_send" "$best_idle"
printf '%s ms Prozessorzeit\n' "$best_cpu"
