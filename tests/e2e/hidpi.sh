#!/usr/bin/env bash
# Scaled screens and Wayland sessions. At QT_SCALE_FACTOR 2 and 1.5 the first
# start is centred, "Darozorod" is lettered on the title bar (screen pixels),
# and the stored place brings the window back to the same spot. In a Wayland
# session with an X server at hand (WAYLAND_DISPLAY and DISPLAY both set, no
# platform chosen) the program runs on X11: On top keeps the window above.
#
#   tests/e2e/hidpi.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin hidpi "${1:?usage: hidpi.sh <pindoble-binary>}"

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

for factor in 2 1.5; do
  rm -f "$INI"
  app_start env QT_SCALE_FACTOR="$factor"
  outer_geometry
  e2e_log "scale $factor: outer $OX,$OY ${OW}x${OH}, frame $FL,$FR,$FT,$FB"
  # Centred in scaled pixels; rounding may cost a pixel or two on the screen.
  dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "scale $factor: first start centred (off by $dx,$dy)" [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
  expect "scale $factor: lettering on the title bar" lettered "scale-$factor"
  read -r ox0 oy0 <<<"$OX $OY"
  app_close_wm
  stored=$(cat "$INI")
  app_start env QT_SCALE_FACTOR="$factor"
  outer_geometry
  expect_eq "$OX,$OY" "$ox0,$oy0" "scale $factor: the stored place brings the window back"
  app_close_wm
  expect "scale $factor: the same settings stored again" [ "$(cat "$INI")" == "$stored" ]
done

ini_write ontop=1
app_start env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-e2e-none XDG_SESSION_TYPE=wayland
expect "Wayland session with an X server: On top keeps the window above" wm_state_has _NET_WM_STATE_ABOVE
app_close_wm
expect_eq "$APP_STATUS,$(ini_get ontop)" "0,1" "exit status, ontop"

e2e_end
