# Shared by the window benchmarks; sourced with $work set to their scratch directory and $name to
# the benchmark's name (for messages).

# Starts an X server of its own (no window manager) and points DISPLAY at it; its process is
# $server, for the benchmark's cleanup to end.
start_xvfb() {
  # The X server writes the display it took to descriptor 3 once it takes clients.
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1920x1080x24 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  tries=0
  while [ ! -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then echo "$name: Xvfb startet nicht" >&2; exit 2; fi
    sleep 0.1
  done
  DISPLAY=:$(head -n 1 "$work/display")
  export DISPLAY
  unset WAYLAND_DISPLAY
}

ticks=$(getconf CLK_TCK)

cpu_ticks() {  # pid: user and system time so far, in clock ticks
  sed 's/.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# An issue in $1 whose menu holds 100 entries (as many as it holds), all of one short article.
make_menu_issue() {
  mkdir -p "$1"
  awk 'BEGIN { printf "Inhalt\r\n\r\n"; for (i = 1; i <= 100; i++) printf "A.TXT Artikel Nummer %03d\r\n", i }' \
    > "$1/MAGAZIN.INI"
  printf 'Text\r\n' > "$1/A.TXT"
}
