#!/bin/sh
# The window's processor time for a held Down beside a minimal SDL program's (bench/window_floor:
# one texture, filled anew and drawn on each key), both on an X server of their own (Xvfb, no
# window manager), the keys typed by xdotool, in a window of 1440 x 800 (the picture twice, the
# window's first size on a large display) and of 720 x 400. The reader scrolls an article of
# 2000 lines a line a key and, in a menu of 100 entries (as many as it holds), moves the
# selection an entry a key, with Home at every hundredth key to start again.
# Goal: at most 1.1 times the minimal program. Processor time is user and system time from
# /proc, the best of $RUNS runs (default 3); SDL_RENDER_DRIVER=software, say, holds both to one
# renderer.
# Needs Xvfb and xdotool (Debian packages xvfb, xdotool); the build with MAGAZIN_BENCH=ON.
# Usage: bench/window_bench.sh [BUILD_DIR]   (default: build; WINDOW=PROGRAM measures another
# magazin-window)
set -eu
cd "$(dirname "$0")/.."
build=${1:-build}
window=${WINDOW:-$build/magazin-window}
floor=$build/bench/window_floor
for tool in "$window" "$floor"; do
  if [ ! -x "$tool" ]; then echo "window_bench: $tool fehlt, bitte erst bauen" >&2; exit 2; fi
done
for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then echo "window_bench: $tool fehlt" >&2; exit 2; fi
done
keys=${KEYS:-1000}
runs=${RUNS:-3}
delay_ms=${DELAY_MS:-4}  # between two keys: 250 a second, a fast key repeat
work=$(mktemp -d "${TMPDIR:-/tmp}/magazin-window-XXXXXX")
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# An article of 2000 lines, and a menu of 100 entries.
name=window_bench
. bench/xvfb.sh
mkdir -p "$work/artikel"
printf 'Langer Artikel\r\n\r\nLANG.TXT Zweitausend Zeilen\r\n' > "$work/artikel/MAGAZIN.INI"
# Each line the text of the one before, moved on by seven letters: a scroll changes nearly every cell.
awk 'BEGIN {
  t = "Der Artikel erzaehlt von Disketten, Modems und langen Naechten vor dem Bildschirm, "
  t = t "als jedes Byte zaehlte und man Programme noch abtippte. "
  t = t t
  for (i = 1; i <= 2000; i++) printf "%04d %s\r\n", i, substr(t, (i * 7) % 140 + 1, 70)
}' > "$work/artikel/LANG.TXT"
make_menu_issue "$work/menu"

start_xvfb

# Waits until the process has used no processor time for half a second.
settle() {  # pid
  last=$(cpu_ticks "$1")
  while :; do
    sleep 0.5
    now=$(cpu_ticks "$1")
    if [ "$now" = "$last" ]; then return; fi
    last=$now
  done
}

down_keys=$(awk -v n="$keys" 'BEGIN { for (i = 0; i < n; i++) printf "Down " }')
menu_keys=$(awk -v n="$keys" 'BEGIN { for (i = 1; i <= n; i++) printf (i % 100 == 0 ? "Home " : "Down ") }')

# Processor time in milliseconds of one program for the keys $typed, in a window of $size, after
# the key $first (Return opens the article; "none" for none).
one_run() {  # program and its arguments
  "$@" >/dev/null 2>&1 &
  pid=$!
  id=$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
  xdotool windowsize --sync "$id" "${size%x*}" "${size#*x}"
  xdotool windowfocus --sync "$id"
  if [ "$first" != none ]; then xdotool key "$first"; fi
  settle "$pid"
  before=$(cpu_ticks "$pid")
  # shellcheck disable=SC2086
  xdotool key --delay "$delay_ms" $typed
  settle "$pid"
  after=$(cpu_ticks "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo $(((after - before) * 1000 / ticks))
}

smaller() {  # a b: the smaller, the first if there is no second
  if [ -z "$2" ] || [ "$1" -lt "$2" ]; then echo "$1"; else echo "$2"; fi
}

ratio() {  # ms: as a multiple of the floor's
  awk -v a="$1" -v b="$floor_ms" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'
}

printf '%s Tasten, %s ms auseinander; Prozessorzeit in ms, die beste von %s Läufen, und das\n' \
  "$keys" "$delay_ms" "$runs"
printf 'Vielfache des minimalen SDL-Programms (Ziel: höchstens 1.10)\n\n'
printf '| Fenster | minimales SDL-Programm | Artikel, eine Zeile je Taste | Menü, ein Eintrag je Taste |\n'
printf '|---|---|---|---|\n'
# The three runs take turns, so that what else the machine does meanwhile falls on each alike.
for size in 1440x800 720x400; do
  floor_ms="" menu_ms="" article_ms=""
  i=0
  while [ "$i" -lt "$runs" ]; do
    first=none typed=$down_keys
    floor_ms=$(smaller "$(one_run "$floor")" "$floor_ms")
    typed=$menu_keys
    menu_ms=$(smaller "$(one_run "$window" "$work/menu")" "$menu_ms")
    first=Return typed=$down_keys
    article_ms=$(smaller "$(one_run "$window" "$work/artikel")" "$article_ms")
    i=$((i + 1))
  done
  printf '| %s | %s | %s (%s) | %s (%s) |\n' "$size" "$floor_ms" "$article_ms" "$(ratio "$article_ms")" \
    "$menu_ms" "$(ratio "$menu_ms")"
done
