#!/usr/bin/env bash
# Natively on Wayland only the compositor moves windows: with Title off, a
# drag on the raised edge hands the move to it, and the window follows the
# pointer; with Title on the window draws its own title band, lettered as a
# title bar is. Weston runs with its X11 backend inside the scenario's Xvfb, so
# xdotool's pointer reaches it, and through it the program, as real input.
#
#   tests/e2e/wayland_move.sh <pindoble-binary>
# Needs weston (X11 backend) and Qt's Wayland platform (qt6-wayland).
source "$(dirname "$0")/lib.sh"
e2e_begin wayland_move "${1:?usage: wayland_move.sh <pindoble-binary>}"
e2e_need weston weston

OUT_W=800 OUT_H=600
weston_pid=""
trap '[ -z "$weston_pid" ] || kill "$weston_pid" 2>/dev/null || true; e2e_cleanup' EXIT
weston_shown() { xdotool search --onlyvisible --class '^Weston Compositor$' >/dev/null; }
# On a busy machine weston now and then never shows its output window (its
# log ends with the shell being launched): that is the test's surroundings,
# not the program, so weston gets a second start.
for attempt in 1 2; do
  weston --backend=x11-backend.so --use-pixman --socket=pindoble-move --width=$OUT_W --height=$OUT_H \
    >"$e2e_scratch/weston.log" 2>&1 &
  weston_pid=$!
  try_wait_for "$E2E_WAIT" test -S "$XDG_RUNTIME_DIR/pindoble-move" && try_wait_for "$E2E_WAIT" weston_shown && break
  e2e_log "weston's output did not come (start $attempt); its log and the windows:"
  tail -n 5 "$e2e_scratch/weston.log" >&2
  xwininfo -root -tree | grep -i weston >&2 || true
  kill "$weston_pid" 2>/dev/null || true
  wait "$weston_pid" 2>/dev/null || true
  rm -f "$XDG_RUNTIME_DIR/pindoble-move" "$XDG_RUNTIME_DIR/pindoble-move.lock"
done
wait_for 1 "weston's output window" weston_shown
output=$(xdotool search --onlyvisible --class '^Weston Compositor$' | head -n1)
read -r WX WY < <(xwininfo -id "$output" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')

# window_box: "left top right bottom" of the light pixels in weston's output
# below its panel: the program's bar and editor on weston's dark background.
window_box() {
  local png
  png=$(grab_screen)
  pixels "$png" "$WX" "$((WY + 40))" "$OUT_W" "$((OUT_H - 40))" | awk -v top=40 '
    $3 >= 224 && $4 >= 224 && $5 >= 224 {
      if (n++ == 0 || $1 < l) l = $1; if ($1 > r) r = $1
      if (n == 1 || $2 < t) t = $2; if ($2 > b) b = $2
    }
    END { if (n > 1000) print l, t + top, r, b + top }'
}

ini_write title=0 width=300 height=150 keep=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=pindoble-move XDG_SESSION_TYPE=wayland \
  "$APP_BIN" >"$e2e_scratch/wayland.log" 2>&1 &
APP_PID=$!
# The pointer waits on weston's panel, out of the measured part.
xdotool mousemove "$((WX + 5))" "$((WY + 5))"
window_shown() { [ -n "$(window_box)" ]; }
wait_for "$E2E_WAIT" "the window in weston's output" window_shown
settle 1
read -r L T R B < <(window_box)
e2e_log "window at $L,$T to $R,$B in weston's output"
shot before-drag "$WX" "$WY" "$OUT_W" "$OUT_H"

# Pressed on the raised edge (its top-left pixels), dragged by -120, 80.
xdotool mousemove "$((WX + L + 1))" "$((WY + T + 1))"
settle 0.3
xdotool mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove "$((WX + L + 1 - 30 * step))" "$((WY + T + 1 + 20 * step))"
  sleep 0.2
done
xdotool mouseup 1
xdotool mousemove "$((WX + 5))" "$((WY + 5))"
settle 1
read -r L2 T2 R2 B2 < <(window_box)
shot after-drag "$WX" "$WY" "$OUT_W" "$OUT_H"
expect_eq "$((L2 - L)),$((T2 - T))" "-120,80" "the window's move by the drag on its edge"
expect_eq "$((R2 - L2)),$((B2 - T2))" "$((R - L)),$((B - T))" "the window's size after the move"

expect "still running" app_running
kill -TERM "$APP_PID"
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status after SIGTERM"

# Title on: the window draws its own title band, lettered as a title bar is:
# the word's black shadow from 33 pixels right of the window's left edge.
ini_write title=1 width=400 height=150 keep=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=pindoble-move XDG_SESSION_TYPE=wayland \
  "$APP_BIN" >>"$e2e_scratch/wayland.log" 2>&1 &
APP_PID=$!
wait_for "$E2E_WAIT" "the window with its band in weston's output" window_shown
settle 1
read -r L T R B < <(window_box)
shot title-band "$WX" "$WY" "$OUT_W" "$OUT_H"
# The band lies at the top of the light pixels or just above them (its word
# and caption are light too), above the editor's text; the window's left edge
# is the dark outline one pixel left of the light ones.
band_word() {
  local png
  png=$(grab_screen)
  pixels "$png" "$((WX + L - 1 + 22))" "$((WY + T - 30))" 200 70 |
    awk '($3 + $4 + $5) < 90 { n++; if (first == "" || $1 < first) first = $1 } END { print (first == "" ? -1 : first + 22), n + 0 }'
}
read -r first count < <(band_word)
expect "the word on the window's own band (first black at Left + $first, $count pixels)" \
  eval '[ "$first" -ge 33 ] && [ "$first" -le 35 ] && [ "$count" -ge 20 ]'
kill -TERM "$APP_PID"
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status after SIGTERM, Title on"
e2e_end
