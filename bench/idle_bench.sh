#!/usr/bin/env bash
# Idle cost: what pindoble does while nobody uses it, beside Mousepad in the
# same run. Each program gets its own Xvfb with openbox (so each window can
# have the focus) and all run at the same time, so both see the same machine.
# After the window is mapped and focused, nothing touches it: the script
# waits the settle time, then counts over the measuring time the voluntary
# context switches of all the program's threads (its wake-ups, from
# /proc/<pid>/task/*/status) and its time on a CPU (/proc/<pid>/task/*/schedstat,
# in ns), thread by thread, and prints both per minute. Prints figures only; it
# never fails on them.
#
#   bench/idle_bench.sh <pindoble-binary> [settle s, default 15] [measure s, default 60]
# PEERS=0 skips Mousepad; BEFORE=<binary> adds an older pindoble, labelled
# "before"; ROUNDS=<n> repeats the whole run (default 1); THREADS=1 prints
# each thread's wake-ups too.
# Needs: Xvfb, openbox, wmctrl, xdotool, and for the comparison Mousepad
# (apt-get install mousepad). Mousepad keeps GTK's defaults, so its caret
# stops blinking after 10 s without input.
set -euo pipefail

app=$(realpath "${1:?usage: idle_bench.sh <pindoble-binary> [settle s] [measure s]}")
settle=${2:-15}
measure=${3:-60}
rounds=${ROUNDS:-1}
peers=${PEERS:-1}
before=${BEFORE:+$(realpath "$BEFORE")}
[ -x "$app" ] || { echo "not an executable: $app" >&2; exit 2; }
if [ "$peers" = 1 ] && ! command -v mousepad >/dev/null; then
  echo "mousepad is missing (apt-get install mousepad), or set PEERS=0" >&2
  exit 2
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-idle.XXXXXX")
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
  return 0
}
trap cleanup EXIT

# sample <pid>: one line per living thread: its id, its voluntary context
# switches and its time on a CPU in ns (schedstat) so far.
sample() {
  local t
  for t in /proc/"$1"/task/*; do
    { awk -v t="${t##*/}" '/^voluntary_ctxt_switches:/ { printf "%s %s ", t, $2 }' "$t/status" &&
      cut -d' ' -f1 "$t/schedstat"; } 2>/dev/null || true
  done
}
# between <first> <second> <column: 2 wake-ups, 3 CPU ns>: the growth in
# between, thread by thread; a thread that began in between counts whole,
# one that ended is left out.
between() {
  awk -v c="$3" 'NR == FNR { at[$1] = $c; next } NF >= 3 { n += $c - ($1 in at ? at[$1] : 0) }
    END { printf "%.0f\n", n }' "$1" "$2"
}
threads() { # <pid>: one line per thread: name=wake-ups
  local t
  for t in /proc/"$1"/task/*; do
    awk '/^Name:/ { n = $2 } /^voluntary_ctxt_switches:/ { v = $2 } END { printf "%s=%s ", n, v }' \
      "$t/status" 2>/dev/null || true
  done
}

# run_one <label> <program> [args...]: a private session, the program in it,
# one line of figures appended to results.
run_one() {
  local label=$1 dir="$scratch/$1.$round"
  shift
  mkdir -p "$dir"/{home,config,state,cache,tmp,runtime}
  chmod 700 "$dir/runtime"
  (
    unset SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY XAUTHORITY
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
      XDG_CACHE_HOME="$dir/cache" XDG_DATA_HOME="$dir/home/.local/share" \
      XDG_RUNTIME_DIR="$dir/runtime" TMPDIR="$dir/tmp" QT_QPA_PLATFORM=xcb \
      GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1 LANG=C.UTF-8
    : >"$dir/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$dir/display" \
      >"$dir/xvfb.log" 2>&1 &
    local xvfb=$! wm="" prog="" pid="" wid=""
    trap 'kill $prog $wm $xvfb 2>/dev/null; wait $prog $wm $xvfb 2>/dev/null; exit 0' TERM EXIT
    for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$dir/display")"
    openbox >"$dir/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
    "$@" >"$dir/program.log" 2>&1 &
    prog=$!
    pid=$prog
    for _ in $(seq 200); do
      wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1 || true)
      [ -n "$wid" ] && break
      sleep 0.1
    done
    if [ -z "$wid" ]; then
      echo "$label failed: no window" >>"$scratch/results"
      exit 0
    fi
    # Focused as a window the user just started: no input after this.
    wmctrl -i -a "$wid" 2>/dev/null || true
    sleep "$settle"
    sample "$pid" >"$dir/sample0"
    sleep "$measure"
    sample "$pid" >"$dir/sample1"
    local focused
    focused=$([ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && echo yes || echo no)
    awk -v l="$label" -v w="$(between "$dir/sample0" "$dir/sample1" 2)" \
      -v c="$(between "$dir/sample0" "$dir/sample1" 3)" -v s="$measure" -v f="$focused" \
      'BEGIN { printf "%s wakeups_min=%.0f cpu_ms_min=%.1f focused=%s\n", l, w * 60 / s, c / 1e6 * 60 / s, f }' \
      >>"$scratch/results"
    [ "${THREADS:-0}" = 1 ] && echo "$label threads: $(threads "$pid")" >>"$scratch/threads"
    exit 0
  ) &
  pids+=($!)
}

: >"$scratch/results"
: >"$scratch/threads"
echo "settle ${settle}s, then measure ${measure}s; programs side by side, each on its own Xvfb + openbox"
for round in $(seq "$rounds"); do
  pids=()
  run_one pindoble "$app"
  [ -n "$before" ] && run_one before "$before"
  [ "$peers" = 1 ] && run_one mousepad mousepad
  for pid in "${pids[@]}"; do wait "$pid" || true; done
  pids=()
  echo "round $round:"
  tail -n "$(( 1 + (${#before} > 0) + (peers == 1) ))" "$scratch/results" | sed 's/^/  /'
done

echo
echo "Idle cost per minute after ${settle}s untouched, window focused ($rounds round(s), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '%-10s %-28s %-28s\n' "" "wake-ups/min (min/med/max)" "CPU ms/min (min/med/max)"
for label in pindoble before mousepad; do
  grep -q "^$label wakeups" "$scratch/results" || continue
  row=()
  for key in wakeups_min cpu_ms_min; do
    row+=("$(awk -v l="$label" -v k="$key" '$1 == l { for (i = 2; i <= NF; i++) {
        split($i, kv, "="); if (kv[1] == k) print kv[2] } }' "$scratch/results" | sort -n |
      awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%g %g %g", v[1], m, v[NR] }')")
  done
  printf '%-10s %-28s %-28s\n' "$label" "${row[0]}" "${row[1]}"
done
grep -v ' wakeups_min=' "$scratch/results" || true
[ -s "$scratch/threads" ] && cat "$scratch/threads"
exit 0
