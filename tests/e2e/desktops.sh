#!/usr/bin/env bash
# Scaled screens and Wayland sessions. At QT_SCALE_FACTOR 2 and 1.5 the first
# start is centred, "Darozorod" is lettered on the title bar (screen pixels),
# and the stored place brings the window back to the same spot. In a Wayland
# session with an X server at hand (WAYLAND_DISPLAY and DISPLAY both set, no
# platform chosen) the program runs on X11: On top keeps the window above.
# With no X server at all (a headless weston) it runs natively: it starts and
# ends cleanly and writes back the place and On top state it read.
#
#   tests/e2e/desktops.sh <pindoble-binary>
# Needs weston (headless backend) and Qt's Wayland platform (qt6-wayland).
source "$(dirname "$0")/lib.sh"
e2e_begin desktops "${1:?usage: desktops.sh <pindoble-binary>}"

# lettered <label>: the word's black shadow starts 33 to 35 screen pixels
# into the title bar, with a word's worth of black.
lettered() {
  local png found first count
  settle 0.5
  outer_geometry
  png=$(grab_screen)
  found=$(pixels "$png" "$((OX + 22))" "$OY" "$((OW - 22 - 64))" "$FT" |
    awk '($3 + $4 + $5) < 90 { n++; if (first == "" || $1 < first) first = $1 } END { print (first == "" ? -1 : first + 22), n + 0 }')
  read -r first count <<<"$found"
  convert "$png" -crop "${OW}x$((FT + 4))+${OX}+${OY}" +repage "$E2E_SHOTS/lettering-$1.png"
  [ "$first" -ge 33 ] && [ "$first" -le 35 ] && [ "$count" -ge 20 ] ||
    { e2e_log "first black at Left + $first, $count black pixels"; return 1; }
}

# within <limit> <dx> <dy>: both offsets at most limit pixels either way.
within() { [ "${2#-}" -le "$1" ] && [ "${3#-}" -le "$1" ]; }

for factor in 2 1.5; do
  rm -f "$INI"
  app_start env QT_SCALE_FACTOR="$factor"
  outer_geometry
  e2e_log "scale $factor: outer $OX,$OY ${OW}x${OH}, frame $FL,$FR,$FT,$FB"
  # Centred in scaled pixels; rounding may cost a pixel or two on the screen.
  dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "scale $factor: first start centred (off by $dx,$dy)" within 2 "$dx" "$dy"
  expect "scale $factor: lettering on the title bar" lettered "scale-$factor"
  read -r ox0 oy0 <<<"$OX $OY"
  app_close_wm
  stored=$(cat "$INI")
  app_start env QT_SCALE_FACTOR="$factor"
  outer_geometry
  # Qt counts places in scaled pixels: a frame one screen pixel wide is half
  # of one at scale 2, so the window may come back a screen pixel aside.
  dx=$((OX - ox0)) dy=$((OY - oy0))
  expect "scale $factor: the stored place brings the window back (off by $dx,$dy)" within 1 "$dx" "$dy"
  app_close_wm
  expect "scale $factor: the same settings stored again" [ "$(cat "$INI")" == "$stored" ]
done

ini_write ontop=1
app_start env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-e2e-none XDG_SESSION_TYPE=wayland
expect "Wayland session with an X server: On top keeps the window above" wm_state_has _NET_WM_STATE_ABOVE
app_close_wm
expect_eq "$APP_STATUS,$(ini_get ontop)" "0,1" "exit status, ontop"

# Natively on Wayland: the compositor places the window, so the program
# writes back what it read rather than a place it cannot know.
weston --backend=headless-backend.so --socket=pindoble-e2e --width=1024 --height=768 \
  >"$e2e_scratch/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null || true; e2e_cleanup' EXIT
wait_for "$E2E_WAIT" "weston's socket" test -S "$XDG_RUNTIME_DIR/pindoble-e2e"
ini_write left=3000 top=-2000 ontop=1 title=1 keep=0
env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=pindoble-e2e XDG_SESSION_TYPE=wayland \
  "$APP_BIN" >"$e2e_scratch/wayland.log" 2>&1 &
APP_PID=$!
settle 2
expect "natively on Wayland: running" app_running
kill -TERM "$APP_PID"
app_wait_exit
expect_eq "$APP_STATUS" 0 "natively on Wayland: exit status after SIGTERM"
expect_eq "$(ini_get left),$(ini_get top),$(ini_get ontop),$(ini_get title)" "3000,-2000,1,1" \
  "natively on Wayland: left, top, ontop and title written back as read"
expect_eq "$(cat "$e2e_scratch/wayland.log")" "" "natively on Wayland: nothing printed"

e2e_end
