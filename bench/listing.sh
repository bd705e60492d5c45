#!/bin/sh
# The start-up on an issue directory of 60,000 files beside `ls -f` of it: headless with an empty
# input to the first wait, once onto standard output (/dev/null) and once onto a file, for which
# the issue is walked first so that no output lands on it. Wall time best of 11, taken in rounds
# of one run of each, so that a load that comes and goes meets them all alike; and the
# newfstatat calls of each run as `strace -f -c` counts them (when strace is there); then the same
# onto /dev/null for as many names that all start alike. Goal: the build's runs within 1.5 times
# `ls -f` of their directory; the exit status is 1 where one is not. Given a second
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
# The output file goes into memory where the system has /dev/shm: what its flush to the disk costs
# depends on what else the disk is doing, and is no part of the listing.
out=$work
if [ -d /dev/shm ] && shm=$(mktemp -d /dev/shm/magazin-listing-XXXXXX 2>/dev/null); then out=$shm; fi
trap 'rm -rf "$work" "$out"' EXIT INT TERM

runs=11

printf 'Heftverzeichnis mit 60000 Dateien wird angelegt ...\n' >&2
issue=$work/heft
mkdir "$issue"
awk 'BEGIN { printf "Heft mit 60000 Dateien\r\n"; for (i = 1; i <= 100; i++) printf "A%d.TXT Artikel %d\r\n", i * 600, i }' \
  > "$issue/MAGAZIN.INI"
(cd "$issue" && awk 'BEGIN { for (i = 1; i <= 59998; i++) printf "A%d.TXT\n", i }' | xargs touch)
printf 'Eine Zeile.\r\n' > "$issue/FILE_ID.DIZ"
# As many names, all but the contents file's and its articles' with one long start in common,
# so that they are not told from each other by their first eight bytes.
shared=$work/gemeinsam
mkdir "$shared"
cp "$issue/MAGAZIN.INI" "$issue/FILE_ID.DIZ" "$shared/"
(cd "$shared" && awk 'BEGIN { for (i = 1; i <= 100; i++) printf "A%d.TXT\n", i * 600
                              for (i = 1; i <= 59898; i++) printf "ARTIKEL_NUMMER_%d.TXT\n", i }' | xargs touch)
ls -f "$issue" "$shared" > /dev/null  # into the cache, for all

stats() {  # command...: its newfstatat calls, or - without strace
  if ! command -v strace > /dev/null; then echo -; return; fi
  strace -f -c -o "$work/strace" "$@" < /dev/null > /dev/null 2>&1 || true
  awk '$NF == "newfstatat" { print $4; found = 1 } END { if (!found) print 0 }' "$work/strace"
}

# Each run by its number: 0 ls -f, 1 and 2 --text - and --text FILE of the build, 3 ls -f and 4
# --text - of the build on the names with a common start, 5 to 7 the earlier build's as 1, 2 and
# 4. nth N COMMAND...: COMMAND with the run's own command after it.
count=5
if [ -n "$earlier" ]; then count=8; fi
nth() {
  n=$1
  shift
  case $n in
    0) "$@" ls -f "$issue" ;;
    1) "$@" "$build/magazin" --headless --text - "$issue" ;;
    2) "$@" "$build/magazin" --headless --text "$out/bild.txt" "$issue" ;;
    3) "$@" ls -f "$shared" ;;
    4) "$@" "$build/magazin" --headless --text - "$shared" ;;
    5) "$@" "$earlier/magazin" --headless --text - "$issue" ;;
    6) "$@" "$earlier/magazin" --headless --text "$out/bild.txt" "$issue" ;;
    7) "$@" "$earlier/magazin" --headless --text - "$shared" ;;
  esac
}
timed() {  # command...: its wall time in nanoseconds
  start=$(date +%s%N)
  "$@" < /dev/null > /dev/null 2>&1 || true
  echo $(($(date +%s%N) - start))
}
round=0
while [ "$round" -lt "$runs" ]; do
  i=0
  while [ "$i" -lt "$count" ]; do
    took=$(nth "$i" timed)
    eval "best=\${best_$i:-}"
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then eval "best_$i=$took"; fi
    i=$((i + 1))
  done
  round=$((round + 1))
done
ms_of() { eval "awk -v ns=\"\$best_$1\" 'BEGIN { printf \"%.1f\", ns / 1e6 }'"; }

goal=1.5
printf '\n%-60s %10s %8s %12s %6s\n' Lauf ms Faktor newfstatat Ziel
missed=0
row() {  # label, goal (- for none), run number, number of the ls -f run it is measured against
  ms=$(ms_of "$3")
  factor=$(awk -v a="$ms" -v b="$(ms_of "$4")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  verdict=
  if [ "$2" != - ]; then
    if awk -v f="$factor" -v g="$2" 'BEGIN { exit !(f <= g) }'; then
      verdict="$2  erreicht"
    else
      verdict="$2  verfehlt"
      missed=1
    fi
  fi
  printf '%-60s %10s %8s %12s %s\n' "$1" "$ms" "$factor" "$(nth "$3" stats)" "  $verdict"
}
row "ls -f" - 0 0
row "$build: --headless --text - (nach /dev/null)" "$goal" 1 0
row "$build: --headless --text DATEI" "$goal" 2 0
if [ -n "$earlier" ]; then
  row "$earlier: --headless --text - (nach /dev/null)" - 5 0
  row "$earlier: --headless --text DATEI" - 6 0
fi
printf '\nEbenso viele Namen, fast alle mit dem Anfang ARTIKEL_NUMMER_:\n'
row "ls -f" - 3 3
row "$build: --headless --text - (nach /dev/null)" "$goal" 4 3
if [ -n "$earlier" ]; then row "$earlier: --headless --text - (nach /dev/null)" - 7 3; fi
exit "$missed"
