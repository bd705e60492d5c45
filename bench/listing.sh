#!/bin/sh
# The start-up on an issue directory of 60,000 files beside `ls -f` of it: headless with an empty
# input to the first wait, once onto standard output (/dev/null) and once onto a file, for which
# the issue is walked first so that no output lands on it. Wall time best of 11, and the
# newfstatat calls of each run as `strace -f -c` counts them (when strace is there). Goal: the
# build's runs within 1.5 times `ls -f`; the exit status is 1 where one is not. Given a second
# build (an earlier one, say), its runs stand beside, without a goal.
# Usage: bench/listing.sh [BUILD_DIR] [EARLIER_BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
earlier=${2:-}
for dir in "$build" $earlier; do
  if [ ! -x "$dir/magazin" ]; then echo "listing: $dir/magazin fehlt, bitte erst bauen" >&2; exit 2; fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-listing-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

. bench/timing.sh
runs=11

printf 'Heftverzeichnis mit 60000 Dateien wird angelegt ...\n' >&2
issue=$work/heft
mkdir "$issue"
awk 'BEGIN { printf "Heft mit 60000 Dateien\r\n"; for (i = 1; i <= 100; i++) printf "A%d.TXT Artikel %d\r\n", i * 600, i }' \
  > "$issue/MAGAZIN.INI"
(cd "$issue" && awk 'BEGIN { for (i = 1; i <= 59998; i++) printf "A%d.TXT\n", i }' | xargs touch)
printf 'Eine Zeile.\r\n' > "$issue/FILE_ID.DIZ"
ls -f "$issue" > /dev/null  # into the cache, for all

stats() {  # command...: its newfstatat calls, or - without strace
  if ! command -v strace > /dev/null; then echo -; return; fi
  strace -f -c -o "$work/strace" "$@" < /dev/null > /dev/null 2>&1 || true
  awk '$NF == "newfstatat" { print $4; found = 1 } END { if (!found) print 0 }' "$work/strace"
}

goal=1.5
ls_ms=$(best_ms ls -f "$issue")
printf '\n%-60s %10s %8s %12s %6s\n' Lauf ms Faktor newfstatat Ziel
printf '%-60s %10s %8s %12s\n' "ls -f" "$ls_ms" 1.00 "$(stats ls -f "$issue")"
missed=0
row() {  # label, goal (- for none), command...
  label=$1
  row_goal=$2
  shift 2
  ms=$(best_ms "$@" < /dev/null)
  factor=$(awk -v a="$ms" -v b="$ls_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  verdict=
  if [ "$row_goal" != - ]; then
    if awk -v f="$factor" -v g="$row_goal" 'BEGIN { exit !(f <= g) }'; then
      verdict="$row_goal  erreicht"
    else
      verdict="$row_goal  verfehlt"
      missed=1
    fi
  fi
  printf '%-60s %10s %8s %12s %s\n' "$label" "$ms" "$factor" "$(stats "$@")" "  $verdict"
}
row_goal=$goal
for dir in "$build" $earlier; do
  row "$dir: --headless --text - (nach /dev/null)" "$row_goal" "$dir/magazin" --headless --text - "$issue"
  row "$dir: --headless --text DATEI" "$row_goal" "$dir/magazin" --headless --text "$work/bild.txt" "$issue"
  row_goal=-
done
exit "$missed"
