#!/bin/sh
# Issues read from archives against the same issue as a directory: start-up to the first wait of
# the sample issue from its directory and from a ZIP of it (goal: at most 1.5 times), and an
# article of 1 GiB packed into about a megabyte against a small article in the same ZIP (goal:
# at most 50 ms and 16 MiB more). Wall time is the best of 10 runs; peak memory from GNU time.
# Needs 7z (p7zip-full) and /usr/bin/time; works under $TMPDIR (default /tmp), removed at the end.
# Usage: bench/archive_inputs.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
magazin=$build/magazin
for tool in "$magazin" /usr/bin/time; do
  if [ ! -x "$tool" ]; then echo "archive_inputs: $tool fehlt" >&2; exit 2; fi
done
if ! command -v 7z >/dev/null; then echo "archive_inputs: 7z fehlt (Debian-Paket p7zip-full)" >&2; exit 2; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-archive-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

runs=10
. bench/timing.sh

(cd examples/heft && 7z a -tzip -mx=9 "$work/heft.zip" . >/dev/null)

# A 1 GiB article of short CR LF lines: deflate packs it into about a megabyte.
mkdir -p "$work/bomb"
printf 'Bombenheft\r\nGROSS.TXT Ein Artikel von 1 GiB\r\nKLEIN.TXT Ein kleiner Artikel\r\n' > "$work/bomb/MAGAZIN.INI"
printf 'Eine Zeile.\r\n' > "$work/bomb/KLEIN.TXT"
yes "$(printf 'Zeile eines riesigen Artikels.\r')" | head -c 1073741824 > "$work/bomb/GROSS.TXT"
(cd "$work/bomb" && 7z a -tzip -mx=9 "$work/bomb.zip" . >/dev/null)
rm -rf "$work/bomb"

printf '%-44s %10s %10s\n' "Lauf" "ms" "KiB"
row() {  # label, then the command
  label=$1
  shift
  printf '%-44s %10s %10s\n' "$label" "$(best_ms "$@")" "$(peak_kib "$@")"
}
row "Beispielheft als Verzeichnis" "$magazin" --headless examples/heft
row "Beispielheft als ZIP" "$magazin" --headless "$work/heft.zip"
row "kleiner Artikel aus dem ZIP" "$magazin" --headless --input "Down Enter" "$work/bomb.zip"
row "Artikel von 1 GiB aus dem ZIP ($(du -k "$work/bomb.zip" | cut -f1) KiB)" "$magazin" --headless --input "Enter" "$work/bomb.zip"
