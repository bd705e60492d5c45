#!/bin/sh
# --export-html and --export-text of generated shelves of 100, 1000 and 3000 issues (copies of
# the sample shelf's issues): wall time (best of 3), time per issue and peak memory, beside
# `cat */*.TXT | iconv` over the same shelf. Peak memory stays flat and time grows with the
# issues. Needs GNU time (/usr/bin/time, Debian package time) and about 300 MiB of room under
# $TMPDIR (default /tmp), all removed at the end.
# Usage: bench/exports.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
magazin=$build/magazin
if [ ! -x "$magazin" ]; then echo "exports: $magazin fehlt, bitte erst bauen" >&2; exit 2; fi
if [ ! -x /usr/bin/time ]; then echo "exports: /usr/bin/time fehlt (Debian-Paket time)" >&2; exit 2; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-exports-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
runs=3
. bench/timing.sh

shelf() {  # issues: a shelf of that many issues, the sample's three in turn (hard links)
  dir=$work/regal-$1
  mkdir -p "$dir"
  i=1
  while [ "$i" -le "$1" ]; do
    cp -al "examples/regal/HEFT$((i % 3 + 8))" "$dir/HEFT$i"
    i=$((i + 1))
  done
  echo "$dir"
}

printf 'Regale werden erzeugt ...\n' >&2
printf '\n%-7s %-6s %10s %12s %10s %12s %10s %12s\n' Hefte Art Ausgabe-KiB magazin-ms 'ms/Heft' magazin-KiB iconv-ms iconv-KiB
for count in 100 1000 3000; do
  dir=$(shelf "$count")
  cat "$dir"/*/* > /dev/null  # into the page cache, for every run
  export dir
  peer_ms=$(best_ms sh -c 'cat "$dir"/*/*.TXT | iconv -f CP437 -t UTF-8')
  peer_kib=$(peak_kib sh -c 'cat "$dir"/*/*.TXT | iconv -f CP437 -t UTF-8')
  for kind in html text; do
    out=$work/out.$kind
    ms=$(best_ms env LC_ALL=C.UTF-8 "$magazin" --export-$kind "$out" "$dir")
    kib=$(peak_kib env LC_ALL=C.UTF-8 "$magazin" --export-$kind "$out" "$dir")
    size=$(($(stat -c %s "$out") / 1024))
    per=$(awk -v ms="$ms" -v n="$count" 'BEGIN { printf "%.2f", ms / n }')
    printf '%-7s %-6s %10s %12s %10s %12s %10s %12s\n' "$count" "$kind" "$size" "$ms" "$per" "$kib" "$peer_ms" "$peer_kib"
  done
  rm -rf "$dir"
done
