#!/bin/sh
# The three listing bombs (bench/archive_bombs.py): a 7z declaring millions of empty files in a
# header of a few kilobytes, a tar.xz of millions of "./" headers and a ZIP64 of millions of
# central records. Each must end with the cap's German message (status 2) within 1 s and 64 MiB;
# wall time is the best of 5 runs, peak memory from GNU time. Needs python3 and /usr/bin/time;
# works under $TMPDIR (default /tmp), about 250 MB for 5 million, removed at the end.
# Usage: bench/archive_bombs.sh [BUILD_DIR] [MILLIONS]   (defaults: build, 5)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
millions=${2:-5}
magazin=$build/magazin
for tool in "$magazin" /usr/bin/time; do
  if [ ! -x "$tool" ]; then echo "archive_bombs: $tool fehlt" >&2; exit 2; fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-bombs-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

. bench/timing.sh

printf 'Bomben mit je %s Millionen Einträgen werden erzeugt ...\n' "$millions" >&2
python3 bench/archive_bombs.py "$work" "$millions"

failed=0
printf '%-16s %10s %8s %10s %7s  %s\n' "Bombe" "Bytes" "ms" "KiB" "Status" "Meldung"
for bomb in leer.7z punkte.tar.xz zip64.zip; do
  file=$work/$bomb
  status=0
  "$magazin" --headless "$file" >/dev/null 2>"$work/message" || status=$?
  message=$(sed "s|$work/||" "$work/message")
  ms=$(best_ms "$magazin" --headless "$file")
  kib=$(peak_kib "$magazin" --headless "$file")
  printf '%-16s %10s %8s %10s %7s  %s\n' "$bomb" "$(wc -c < "$file")" "$ms" "$kib" "$status" "$message"
  case $message in *"ist zu groß für magazin"*) ;; *) failed=1 ;; esac
  if [ "$status" -ne 2 ] || [ "$kib" -gt 65536 ] || ! awk -v ms="$ms" 'BEGIN { exit !(ms < 1000) }'; then failed=1; fi
done
if [ "$failed" -ne 0 ]; then echo "archive_bombs: eine Bombe kostete mehr als 1 s oder 64 MiB oder endete anders" >&2; exit 1; fi
