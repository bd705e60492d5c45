#!/bin/sh
# --grep against grep -r: a shelf of $ISSUES copies of the sample issue (default 1000, made once
# under /tmp), searched for a word by magazin --grep and by grep -r over the same files; wall
# time, best of $RUNS (default 5) each, taken in turn. Goal: within 1.5x of grep -r.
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
ms_of() {
  start=$(now_ms)
  "$@" > /dev/null 2>&1 || true
  echo $(($(now_ms) - start))
}
# The two in turn, so that a change in the machine's load falls on both alike; the best of each.
ours="" theirs=""
i=0
while [ "$i" -lt "$runs" ]; do
  ms=$(ms_of "$program" --grep "$word" "$shelf")
  if [ -z "$ours" ] || [ "$ms" -lt "$ours" ]; then ours=$ms; fi
  ms=$(ms_of grep -r -a -i "$word" "$shelf")
  if [ -z "$theirs" ] || [ "$ms" -lt "$theirs" ]; then theirs=$ms; fi
  i=$((i + 1))
done
factor=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
verdict=$(awk -v f="$factor" 'BEGIN { print (f <= 1.5 ? "erreicht" : "verfehlt") }')
printf '%s Hefte, --grep %s: magazin %s ms, grep -r %s ms, Faktor %s (Ziel 1.5, %s)\n' \
  "$issues" "$word" "$ours" "$theirs" "$factor" "$verdict"
