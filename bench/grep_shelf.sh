#!/bin/sh
# --grep against grep -r: a shelf of $ISSUES copies of the sample issue (default 1000, made once
# under /tmp), searched for a word by magazin --grep and by grep -r over the same files; wall
# time, best of $RUNS (default 5). Goal: within 1.5x of grep -r.
# Usage: bench/grep_shelf.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/magazin
if [ ! -x "$program" ]; then echo "grep_shelf: $program fehlt, bitte erst bauen" >&2; exit 2; fi
issues=${ISSUES:-1000}
runs=${RUNS:-5}
word=${WORD:-Schleife}
shelf=${TMPDIR:-/tmp}/magazin-grep-shelf-$issues
if [ ! -d "$shelf" ]; then
  mkdir -p "$shelf.new"
  i=1
  while [ "$i" -le "$issues" ]; do
    mkdir "$shelf.new/HEFT$i"
    cp examples/heft/* "$shelf.new/HEFT$i/"
    i=$((i + 1))
  done
  mv "$shelf.new" "$shelf"
fi
now_ms() { date +%s%3N; }
best_ms() {
  best=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    start=$(now_ms)
    "$@" > /dev/null 2>&1 || true
    ms=$(($(now_ms) - start))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    i=$((i + 1))
  done
  echo "$best"
}
ours=$(best_ms "$program" --grep "$word" "$shelf")
theirs=$(best_ms grep -r -a -i "$word" "$shelf")
factor=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
verdict=$(awk -v f="$factor" 'BEGIN { print (f <= 1.5 ? "erreicht" : "verfehlt") }')
printf '%s Hefte, --grep %s: magazin %s ms, grep -r %s ms, Faktor %s (Ziel 1.5, %s)\n' \
  "$issues" "$word" "$ours" "$theirs" "$factor" "$verdict"
