#!/usr/bin/env bash
# Big sheets, pindoble beside Mousepad opening the same file, each started in
# turn under a private Xvfb with openbox. For each start: the time from fork
# until the window shows the text (draw_timer.c watches the window's ink
# settle), the resident memory a second later (VmRSS) and its peak (VmHWM),
# and for the long-line cases the latency of keystrokes typed at the start of
# the long line. Pindoble finds the file as its kept sheet 0; after it ends
# (SIGTERM, which stores the sheet) the stored file is compared with the
# original where nothing was typed. Prints figures only; never fails on them.
#
#   bench/big_sheet_bench.sh <pindoble-binary> [runs, default 3] [cases]
# cases: any of lines10 line5 mib10 big200 (default all); PEERS=0 skips
# Mousepad, PEER200=1 runs it on the 200 MB sheet too; BEFORE=<binary> adds
# an older pindoble, labelled "before", to the same turns.
# Needs: gcc, libx11-dev, libxtst-dev, Xvfb, openbox, wmctrl, mousepad.
set -euo pipefail

app=$(realpath "${1:?usage: big_sheet_bench.sh <pindoble-binary> [runs] [cases]}")
runs=${2:-3}
cases=${3:-"lines10 line5 mib10 big200"}
peers=${PEERS:-1}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$app" ] || { echo "not an executable: $app" >&2; exit 2; }
before=${BEFORE:+$(realpath "$BEFORE")}
if [ "$peers" = 1 ] && ! command -v mousepad >/dev/null; then
  echo "mousepad is missing (apt-get install mousepad), or set PEERS=0" >&2
  exit 2
fi

scratch=$(mktemp -d "${BENCH_DIR:-${TMPDIR:-/tmp}}/pindoble-big.XXXXXX")
xvfb_pid="" wm_pid=""
cleanup() {
  local pid
  for pid in "$wm_pid" "$xvfb_pid"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

gcc -O2 -o "$scratch/draw_timer" "$here/draw_timer.c" -lX11 -lXtst

# Private folders, so that neither program reads or writes the user's files.
mkdir -p "$scratch"/{home,config,state,cache,tmp,runtime,files}
chmod 700 "$scratch/runtime"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
  XDG_CACHE_HOME="$scratch/cache" XDG_DATA_HOME="$scratch/home/.local/share" \
  XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" QT_QPA_PLATFORM=xcb \
  GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1

# Mousepad wraps long lines as pindoble does; neither cursor blinks.
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings" "$XDG_CONFIG_HOME/gtk-3.0"
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<'EOF'
[org/xfce/mousepad/preferences/view]
word-wrap=true
[org/xfce/mousepad/preferences/window]
remember-size=false
remember-position=false
remember-state=false
EOF
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

# Test files: words of 1 to 9 letters; lines of 78 characters and CR LF.
echo "making the test files..."
awk 'BEGIN { srand(1); n = 0; while (n < 10000000) { line = "";
  while (length(line) < 78) { w = ""; k = 1 + int(rand() * 9);
    for (i = 0; i < k; i++) w = w sprintf("%c", 97 + int(rand() * 26));
    line = line (line == "" ? "" : " ") w }
  line = substr(line, 1, 78); printf "%s\r\n", line; n += 80 } }' >"$scratch/files/lines10.txt"
# One line of 5 MB, and ten lines of 1 MiB, cut from the same words (head
# ends the pipe early on purpose).
set +o pipefail
tr -d '\r\n' <"$scratch/files/lines10.txt" | head -c 5000000 >"$scratch/files/line5.txt"
for i in $(seq 0 9); do
  [ "$i" -gt 0 ] && printf '\r\n'
  tr -d '\r\n' <"$scratch/files/lines10.txt" | tail -c +$((i * 1048576 + 1)) | head -c 1048576
done >"$scratch/files/mib10.txt"
set -o pipefail
case " $cases " in *" big200 "*)
  for _ in $(seq 20); do cat "$scratch/files/lines10.txt"; done >"$scratch/files/big200.txt" ;;
esac

: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" \
  >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$scratch/display")"
openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || { echo "openbox did not start" >&2; exit 1; }

keys_for() { case "$1" in line5 | mib10) echo 10 ;; *) echo 0 ;; esac; }

run_pindoble() { # <case> [label binary]
  local file="$scratch/files/$1.txt" label=${2:-pindoble} bin=${3:-$app} keys line verdict=""
  keys=$(keys_for "$1")
  rm -rf "$XDG_STATE_HOME/pindoble" "$XDG_CONFIG_HOME/pindoble"
  mkdir -p "$XDG_STATE_HOME/pindoble" "$XDG_CONFIG_HOME/pindoble"
  chmod 700 "$XDG_STATE_HOME/pindoble" "$XDG_CONFIG_HOME/pindoble"
  cp "$file" "$XDG_STATE_HOME/pindoble/0.pnb"
  printf '[pindoble]\r\nkeep=1\r\ntabcount=1\r\ntabnum=0\r\nwidth=700\r\nheight=500\r\nleft=0\r\ntop=0\r\n' \
    >"$XDG_CONFIG_HOME/pindoble/control.ini"
  line=$("$scratch/draw_timer" -k "$keys" "$bin") || line="failed"
  if [ "$keys" = 0 ]; then
    if cmp -s "$file" "$XDG_STATE_HOME/pindoble/0.pnb"; then verdict=" stored=same"; else verdict=" stored=DIFFERENT"; fi
  fi
  echo "$1 $label $line$verdict" >>"$scratch/results"
  echo "  $1 $label $line$verdict"
}

run_mousepad() { # <case>
  local keys line
  keys=$(keys_for "$1")
  cp "$scratch/files/$1.txt" "$scratch/tmp/$1.txt"
  line=$("$scratch/draw_timer" -k "$keys" mousepad "$scratch/tmp/$1.txt" 2>>"$scratch/mousepad.log") || line="failed"
  echo "$1 mousepad $line" >>"$scratch/results"
  echo "  $1 mousepad $line"
}

: >"$scratch/results"
for c in $cases; do
  with_peer=$peers
  [ "$c" = big200 ] && [ "${PEER200:-0}" != 1 ] && with_peer=0
  echo "$c ($(stat -c %s "$scratch/files/$c.txt") bytes), $runs runs each, taking turns:"
  for i in $(seq "$runs"); do
    # Each program in turn, the order turning with every run.
    turn=(pindoble)
    [ -n "$before" ] && turn+=(before)
    [ "$with_peer" = 1 ] && turn+=(mousepad)
    for k in $(seq 0 $((${#turn[@]} - 1))); do
      case "${turn[$(((k + i) % ${#turn[@]}))]}" in
        pindoble) run_pindoble "$c" ;;
        before) run_pindoble "$c" before "$before" ;;
        mousepad) run_mousepad "$c" ;;
      esac
    done
  done
done

# stats <case> <program> <key> <divisor>: min median max
stats() {
  awk -v c="$1" -v p="$2" -v key="$3" '$1 == c && $2 == p {
    for (i = 3; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) print kv[2] } }' \
    "$scratch/results" | sort -n | awk -v d="$4" '{ v[NR] = $1 / d } END {
      if (NR == 0) { print "-"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.0f/%.0f/%.0f\n", v[1], m, v[NR] }'
}
keystats() { # <case> <program>: lowest min / median of the runs' medians / highest max
  local all
  all=$(awk -v c="$1" -v p="$2" '$1 == c && $2 == p { for (i = 3; i <= NF; i++) if ($i ~ /^key_ms=[0-9]/) print substr($i, 8) }' \
    "$scratch/results")
  [ -n "$all" ] || { echo "-"; return; }
  printf '%s/%s/%s\n' "$(cut -d/ -f1 <<<"$all" | sort -n | head -n1)" \
    "$(cut -d/ -f2 <<<"$all" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" \
    "$(cut -d/ -f3 <<<"$all" | sort -n | tail -n1)"
}

echo
echo "Big sheets ($runs runs each, $(nproc) cores, Xvfb 1024x768x24 with openbox, load average $(cut -d' ' -f1-3 /proc/loadavg)),"
echo "min/median/max; drawn = fork until the text is on the screen, memory 1 s after that:"
printf '%-8s %-9s %-18s %-18s %-18s %-16s %s\n' case program "drawn ms" "VmRSS MiB" "VmHWM MiB" "key ms" stored
for c in $cases; do
  for p in pindoble before mousepad; do
    grep -q "^$c $p " "$scratch/results" || continue
    stored=$(awk -v c="$c" -v p="$p" '$1 == c && $2 == p { for (i = 3; i <= NF; i++) if ($i ~ /^stored=/) print substr($i, 8) }' \
      "$scratch/results" | sort | uniq -c | awk '{ printf "%s%s x%s", sep, $2, $1; sep = ", " }')
    printf '%-8s %-9s %-18s %-18s %-18s %-16s %s\n' "$c" "$p" "$(stats "$c" "$p" drawn_ms 1)" \
      "$(stats "$c" "$p" rss_kib 1024)" "$(stats "$c" "$p" hwm_kib 1024)" "$(keystats "$c" "$p")" "${stored:--}"
  done
done
