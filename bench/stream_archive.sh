#!/bin/sh
# A tar.xz whose issue stands behind one large entry (default 1 GiB, GIB to change): the listing
# passes over it once, and the issue's files are kept as they are passed, so that opening articles
# in any order costs no further pass. Shows the time to the menu beside `tar -tJf` of the same
# archive (goal: at most 1.2 times), and the menu with five articles opened backwards (goal: no
# more than the menu alone, give or take a tenth). Wall time is the best of 3 runs, peak memory
# from GNU time. Needs xz, GNU tar and /usr/bin/time; works under $TMPDIR (default /tmp).
# Usage: bench/stream_archive.sh [BUILD_DIR] [GIB]   (defaults: build, 1)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
gib=${2:-1}
magazin=$build/magazin
for tool in "$magazin" /usr/bin/time; do
  if [ ! -x "$tool" ]; then echo "stream_archive: $tool fehlt" >&2; exit 2; fi
done
for tool in xz tar; do
  if ! command -v "$tool" >/dev/null; then echo "stream_archive: $tool fehlt" >&2; exit 2; fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-stream-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

runs=3
. bench/timing.sh

printf 'Ein tar.xz mit %s GiB vor dem Heft wird erzeugt ...\n' "$gib" >&2
mkdir -p "$work/A" "$work/HEFT"
cp examples/heft/* "$work/HEFT/"
head -c "$((gib * 1073741824))" /dev/zero > "$work/A/GROSS.DAT"
tar cf - -C "$work" A/GROSS.DAT HEFT | xz -1 -T1 > "$work/heft.tar.xz"
rm -rf "$work/A" "$work/HEFT"

printf '%-44s %10s %10s\n' "Lauf" "ms" "KiB"
row() {  # label, then the command
  label=$1
  shift
  printf '%-44s %10s %10s\n' "$label" "$(best_ms "$@")" "$(peak_kib "$@")"
}
row "tar -tJf" tar -tJf "$work/heft.tar.xz"
row "magazin bis zum Menü" "$magazin" --headless "$work/heft.tar.xz"
row "Menü, fünf Artikel rückwärts geöffnet" "$magazin" --headless \
  --input "End Enter Esc Up Enter Esc Up Enter Esc Up Enter Esc Up Enter Esc" "$work/heft.tar.xz"
