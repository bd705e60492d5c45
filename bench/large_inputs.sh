#!/bin/sh
# The program headless on large generated inputs: wall time (best of 5) and peak memory beside
# `cat FILE > /dev/null` of the same file; and the start-up of a 100-entry issue beside starting
# and ending `true`. Needs GNU time (/usr/bin/time, Debian package time) and about 1.5 GiB of
# room under $TMPDIR (default /tmp), all removed at the end.
# Usage: bench/large_inputs.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
magazin=$build/magazin
if [ ! -x "$magazin" ]; then echo "large_inputs: $magazin fehlt, bitte erst bauen" >&2; exit 2; fi
if [ ! -x /usr/bin/time ]; then echo "large_inputs: /usr/bin/time fehlt (Debian-Paket time)" >&2; exit 2; fi
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-large-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

. bench/timing.sh

# A MiB of article lines, CR LF, to build large articles from.
awk 'BEGIN { for (i = 0; i < 15000; i++) printf "Zeile %05d eines sehr langen Artikels, wie ihn ein Heft damals hatte.\r\n", i % 100000 }' \
  | head -c 1048576 > "$work/mib"
repeat_mib() {  # times
  i=0
  while [ "$i" -lt "$1" ]; do cat "$work/mib"; i=$((i + 1)); done
}
x_bytes() {  # count: that many letters x, no line end
  head -c "$1" /dev/zero | tr '\0' x
}
issue() {  # name: a fresh issue directory
  mkdir -p "$work/$1"
  echo "$work/$1"
}

printf 'Eingaben werden erzeugt ...\n' >&2
a=$(issue article-1g)
printf 'Riesenheft\r\nA.TXT Ein Artikel von 1 GiB\r\n' > "$a/MAGAZIN.INI"
repeat_mib 1024 > "$a/A.TXT"

b=$(issue first-line-200m)
printf 'Heft\r\nA.TXT Erste Zeile 200 MiB\r\n' > "$b/MAGAZIN.INI"
{ x_bytes 209715200; printf '\r\nZweite Zeile\r\n'; } > "$b/A.TXT"

c=$(issue no-line-end-200m)
printf 'Heft\r\nA.TXT Ohne Zeilenende\r\n' > "$c/MAGAZIN.INI"
x_bytes 209715200 > "$c/A.TXT"

d=$(issue title-200m)
{ x_bytes 209715200; printf '\r\nA.TXT Eins\r\n'; } > "$d/MAGAZIN.INI"
printf 'Text\r\n' > "$d/A.TXT"

e=$(issue contents-1m-entries)
awk 'BEGIN { printf "Heft\r\n"; for (i = 1; i <= 1000000; i++) printf "A.TXT Artikel %d\r\n", i }' > "$e/MAGAZIN.INI"
printf 'Text\r\n' > "$e/A.TXT"

f=$(issue contents-1m-empty)
awk 'BEGIN { for (i = 1; i <= 1000000; i++) printf "\r\n" }' > "$f/MAGAZIN.INI"

g=$(issue file-id-200m)
printf 'Heft\r\nA.TXT Eins\r\n' > "$g/MAGAZIN.INI"
x_bytes 209715200 > "$g/FILE_ID.DIZ"
printf 'Text\r\n' > "$g/A.TXT"

printf '\n%-22s %10s %10s %10s %7s %12s %12s\n' Fall Datei-MiB magazin-ms cat-ms Faktor magazin-KiB cat-KiB
row() {  # label, issue, file read, events
  label=$1 dir=$2 file=$3 events=$4
  size=$(($(stat -c %s "$file") / 1048576))
  cat "$file" > /dev/null  # into the page cache, for both
  ms=$(best_ms "$magazin" --headless --input "$events" "$dir")
  cat_ms=$(best_ms cat "$file")
  kib=$(peak_kib "$magazin" --headless --input "$events" "$dir")
  cat_kib=$(peak_kib cat "$file")
  factor=$(awk -v a="$ms" -v b="$cat_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-22s %10s %10s %10s %7s %12s %12s\n' "$label" "$size" "$ms" "$cat_ms" "$factor" "$kib" "$cat_kib"
}
row article-1g "$a" "$a/A.TXT" Enter
row first-line-200m "$b" "$b/A.TXT" Enter
row no-line-end-200m "$c" "$c/A.TXT" Enter
row title-200m "$d" "$d/MAGAZIN.INI" ""
row contents-1m-entries "$e" "$e/MAGAZIN.INI" ""
row contents-1m-empty "$f" "$f/MAGAZIN.INI" ""
row file-id-200m "$g" "$g/FILE_ID.DIZ" ""

# The contents file of a million empty lines by processor time, as perf stat counts it, against
# cat of the same file: 40 runs of each, taken in turn, the lowest of each (the machine's other
# work only ever adds time). Goal: 2x.
if command -v perf >/dev/null 2>&1 && [ -n "$(task_ms /bin/true)" ]; then
  ours="" theirs=""
  n=0
  while [ "$n" -lt 40 ]; do
    o=$(task_ms "$magazin" --headless "$f")
    t=$(task_ms cat "$f/MAGAZIN.INI")
    ours=$(awk -v a="$o" -v b="$ours" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
    theirs=$(awk -v a="$t" -v b="$theirs" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')
    n=$((n + 1))
  done
  factor=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '\nEine Million leerer Zeilen, Prozessorzeit: magazin %s ms, cat %s ms, Faktor %s (Ziel 2, %s)\n' \
    "$ours" "$theirs" "$factor" "$(awk -v f="$factor" 'BEGIN { print (f <= 2 ? "erreicht" : "verfehlt") }')"
else
  printf '\nEine Million leerer Zeilen: perf zählt hier nicht, siehe die Zeile contents-1m-empty\n'
fi

# The start-up to the first wait for input (no events: the run stops there), 100 entries and
# FILE_ID.DIZ, against starting and ending `true`.
h=$(issue hundred)
awk 'BEGIN { printf "Heft mit hundert Artikeln\r\n"; for (i = 1; i <= 100; i++) printf "ART%d.TXT Artikel Nummer %d\r\n", i, i }' \
  > "$h/MAGAZIN.INI"
i=1
while [ "$i" -le 100 ]; do printf 'Eine Zeile.\r\n' > "$h/ART$i.TXT"; i=$((i + 1)); done
awk 'BEGIN { for (i = 1; i <= 25; i++) printf "Beschreibung, Zeile %d\r\n", i }' > "$h/FILE_ID.DIZ"
# The mean of 100 runs, taken five times, the lowest of the five: the machine's other work
# only ever adds time.
mean_ms() {
  best=""
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    n=0
    while [ "$n" -lt 100 ]; do "$@" >/dev/null 2>&1 || true; n=$((n + 1)); done
    took=$(($(date +%s%N) - start))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  awk -v ns="$best" 'BEGIN { printf "%.2f", ns / 100 / 1e6 }'
}
mean_ms "$magazin" --headless "$h" >/dev/null  # warm up
startup=$(mean_ms "$magazin" --headless "$h")
trivial=$(mean_ms /bin/true)
printf '\nStart bis zum ersten Warten, 100 Einträge: %s ms; /bin/true: %s ms; Faktor %s\n' "$startup" "$trivial" \
  "$(awk -v a="$startup" -v b="$trivial" 'BEGIN { printf "%.2f", a / b }')"
printf 'Höchster Speicher beim Start: %s KiB\n' "$(peak_kib "$magazin" --headless "$h")"
