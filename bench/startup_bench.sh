#!/usr/bin/env bash
# Start-up of pindoble beside the floor that Qt itself sets: a minimal Qt 6
# Widgets program with one empty window (minimal_qt_window.cpp), and a bare
# Qt editor holding the same help text (minimal_qt_editor.cpp), all
# measured in the same run under a private Xvfb with openbox. For each start:
# the time from fork to the window being mapped (map_timer.c watches the root
# window for the frame) and the CPU time the program used until then (less
# disturbed than the wall time by other load on the machine); a second later,
# the resident memory (VmRSS) and the proportional set size (Pss), and which
# graphics libraries are loaded. The programs take turns; one warm-up start of each is not counted.
# Prints figures only; it never fails on them.
#
#   bench/startup_bench.sh <pindoble-binary> [runs, default 10]
# Needs: g++, gcc, pkg-config, qt6-base-dev, libx11-dev, Xvfb, openbox, wmctrl.
# BEFORE=<binary> adds an older pindoble, labelled "before", to the same turns.
# FONTS=few runs every program with only the DejaVu and Liberation fonts: the
# font list every text widget builds before its window maps grows with the
# fonts installed (a KDE desktop brings about 2,400), and the bare window
# builds none, so its ratio depends on the machine's fonts.
set -euo pipefail

app=$(realpath "${1:?usage: startup_bench.sh <pindoble-binary> [runs]}")
runs=${2:-10}
before=${BEFORE:+$(realpath "$BEFORE")}
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$app" ] || { echo "not an executable: $app" >&2; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-startup.XXXXXX")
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

echo "building the minimal Qt window and editor and the map timer..."
g++ -O2 -fPIC -o "$scratch/minimal_qt_window" "$here/minimal_qt_window.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets)
g++ -O2 -fPIC -o "$scratch/minimal_qt_editor" "$here/minimal_qt_editor.cpp" \
  $(pkg-config --cflags --libs Qt6Widgets)
gcc -O2 -o "$scratch/map_timer" "$here/map_timer.c" -lX11

# Private folders, so that neither program reads or writes the user's files.
mkdir -p "$scratch"/{home,config,state,cache,tmp,runtime}
chmod 700 "$scratch/runtime"
unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" \
  QT_QPA_PLATFORM=xcb

if [ "${FONTS:-}" = few ]; then
  cat >"$scratch/fonts.conf" <<EOF_FONTS
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <dir>/usr/share/fonts/truetype/liberation</dir>
  <cachedir>$scratch/cache/fontconfig</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
</fontconfig>
EOF_FONTS
  export FONTCONFIG_FILE="$scratch/fonts.conf"
  fc-cache >/dev/null 2>&1 || true
fi
fonts=$(fc-list | wc -l)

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

measure() { # <label> <program> [args...]
  local line label=$1
  shift
  line=$("$scratch/map_timer" "$@")
  echo "$label $line" >>"$scratch/results"
  echo "  $label $line"
}

: >"$scratch/results"
echo "warm-up (not counted):"
measure warmup "$scratch/minimal_qt_window"
measure warmup "$app"
[ -n "$before" ] && measure warmup "$before"
# The warm-up's end kept the help text as sheet 0; the editor shows the same.
help="$XDG_STATE_HOME/pindoble/0.pnb"
[ -f "$help" ] || { echo "pindoble kept no sheet 0 at its end" >&2; exit 1; }
measure warmup "$scratch/minimal_qt_editor" "$help"
echo "$runs runs each, taking turns:"
for i in $(seq "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    measure minimal "$scratch/minimal_qt_window"
    measure pindoble "$app"
    measure editor "$scratch/minimal_qt_editor" "$help"
    [ -n "$before" ] && measure before "$before"
  else
    [ -n "$before" ] && measure before "$before"
    measure editor "$scratch/minimal_qt_editor" "$help"
    measure pindoble "$app"
    measure minimal "$scratch/minimal_qt_window"
  fi
done

# field <label> <key>: the values of one figure, sorted.
field() {
  awk -v label="$1" -v key="$2" '$1 == label {
    for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == key) print kv[2] } }' \
    "$scratch/results" | sort -n
}
# stats <label> <key> <divisor>: min median max, divided by the divisor.
stats() {
  field "$1" "$2" | awk -v d="$3" '{ v[NR] = $1 / d } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.1f %.1f %.1f\n", v[1], m, v[NR] }'
}

echo
echo "Start-up to a mapped window, and memory 1 s later ($runs runs each, $(nproc) cores,"
echo "Xvfb 1024x768x24 with openbox; Qt $(pkg-config --modversion Qt6Widgets); $fonts fonts;"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-10s %-24s %-24s %-24s %-24s\n' "" "map ms (min/med/max)" "CPU ms to map" "VmRSS MiB (min/med/max)" \
  "Pss MiB (min/med/max)"
labels="minimal editor pindoble${before:+ before}"
for label in $labels; do
  printf '%-10s %-24s %-24s %-24s %-24s\n' "$label" "$(stats "$label" map_ms 1)" "$(stats "$label" cpu_ms 1)" \
    "$(stats "$label" rss_kib 1024)" "$(stats "$label" pss_kib 1024)"
done
ratio() { # <key> <column: 1 min, 2 median> [other label]: pindoble's figure / the other's
  local a b
  a=$(stats pindoble "$1" 1 | cut -d' ' -f"$2")
  b=$(stats "${3:-minimal}" "$1" 1 | cut -d' ' -f"$2")
  awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }'
}
echo "ratio pindoble/minimal: map time $(ratio map_ms 2)x (medians), $(ratio map_ms 1)x (minimums, least disturbed by other load);"
echo "                        CPU to map $(ratio cpu_ms 2)x (medians)"
echo "                        VmRSS $(ratio rss_kib 2)x, Pss $(ratio pss_kib 2)x (medians)"
echo "ratio pindoble/editor:  map time $(ratio map_ms 2 editor)x, CPU to map $(ratio cpu_ms 2 editor)x (medians); VmRSS pindoble - editor:" \
  "$(awk -v a="$(stats pindoble rss_kib 1024 | cut -d' ' -f2)" -v b="$(stats editor rss_kib 1024 | cut -d' ' -f2)" \
    'BEGIN { printf "%+.1f MiB", a - b }') (medians)"
if [ -n "$before" ]; then
  median() { stats "$1" "$2" 1 | cut -d' ' -f2; }
  echo "ratio before/minimal:   map time $(awk -v a="$(median before map_ms)" -v b="$(median minimal map_ms)" \
    'BEGIN { printf "%.2f", a / b }')x (medians)"
  echo "ratio pindoble/before:  map time $(ratio map_ms 2 before)x, CPU to map $(ratio cpu_ms 2 before)x (medians)"
fi
for label in $labels; do
  gl=$(awk -v l="$label" '$1 == l { for (i = 2; i <= NF; i++) if ($i ~ /^gl=/) print substr($i, 4) }' \
    "$scratch/results" | tr ',' '\n' | sort -u | tr '\n' ' ')
  echo "$label: shared libraries loaded (median) $(stats "$label" libs 1 | cut -d' ' -f2), graphics libraries: $gl"
done
