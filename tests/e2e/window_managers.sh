#!/usr/bin/env bash
# The window's place under the window managers of Debian's desktops, each
# started once in one X session: the first start is centred by its frame, a
# stored place comes back exactly, start after start (Title on and off), a
# minimise and restore keeps the place, On top keeps the window above an
# activated one, a second start brings a minimised window back where it was,
# and Close's message box is centred by its frame. Under i3 (tiling) the
# tile's size and place are never stored: a size set under a floating manager
# survives starts in a tile, and one the user gives the window while it
# floats is stored, also once it is back in a tile.
#
#   tests/e2e/window_managers.sh <pindoble-binary>
# Under every manager the title lettering reaches the screen as the
# compositor shows it: on the manager's title bar, or on the window's own
# title band where the manager composites and draws its title bars itself
# (kwin_x11, marco), whose frame the band and edges then stand for.
# E2E_MANAGERS chooses the managers (default: openbox fluxbox kwin_x11 i3
# picom); a manager that is not installed is skipped with a message. Also
# known: xfwm4, metacity, icewm, marco (with its compositor); picom is
# openbox with picom compositing. E2E_RUNS: starts in a row per Title state (3).
E2E_SCREEN=${E2E_SCREEN:-1280x1024x24}
source "$(dirname "$0")/lib.sh"
e2e_begin window_managers "${1:?usage: window_managers.sh <pindoble-binary>}"
e2e_stop_wm

managers=(${E2E_MANAGERS:-openbox fluxbox kwin_x11 i3 picom})
# Where the window draws its own title band: its height and the sizing
# edges' width at 96 dpi (the band and edges stand for the frame).
band_managers=" kwin_x11 marco "
own_band() { [[ $band_managers == *" $wm "* ]]; }
BAND_TOP=24 BAND_EDGE=4
runs=${E2E_RUNS:-3}

# lettered: the word's black shadow starts 33 to 35 screen pixels right of
# the window's left edge on its title bar (the manager's, or the band), with
# a word's worth of black, on the screen as the compositor shows it.
lettered() {
  local png found first count rows
  settle 0.5
  outer_geometry
  rows=$FT
  own_band && rows=$BAND_TOP
  png=$(grab_screen)
  found=$(pixels "$png" "$((OX + 22))" "$OY" "$((OW - 22 - 64))" "$rows" |
    awk '($3 + $4 + $5) < 90 { n++; if (first == "" || $1 < first) first = $1 } END { print (first == "" ? -1 : first + 22), n + 0 }')
  read -r first count <<<"$found"
  convert "$png" -crop "${OW}x$((rows + 4))+${OX}+${OY}" +repage "$E2E_SHOTS/$wm-lettering.png"
  cp "$png" "$E2E_SHOTS/$wm-screen.png"
  [ "$first" -ge 33 ] && [ "$first" -le 35 ] && [ "$count" -ge 20 ] ||
    { e2e_log "$wm: first black at Left + $first, $count black pixels"; return 1; }
}

# within <limit> <dx> <dy>: both offsets at most limit pixels either way.
within() { [ "${2#-}" -le "$1" ] && [ "${3#-}" -le "$1" ]; }

# The window is on the screen, not minimised.
shown() { xwininfo -id "$WID" 2>/dev/null | grep -q 'IsViewable'; }
hidden() { ! shown; }

# top_level <window>: the window just below the root that holds it (the
# manager's frame), in decimal.
top_level() {
  local w=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4; exit}')
  for _ in 1 2 3 4 5 6 7 8; do
    parent=$(xwininfo -id "$w" -tree | awk '/Parent window id:/ {print $4; exit}')
    [ -n "$parent" ] && [ "$((parent))" != "$((root))" ] && [ "$((parent))" != 0 ] || break
    w=$parent
  done
  echo $((w))
}

# above <window a> <window b>: a is stacked above b (xwininfo lists the
# root's children top-most first).
above() {
  local a b
  a=$(top_level "$1") b=$(top_level "$2")
  xwininfo -root -children | awk '$1 ~ /^0x/ {print $1}' | while read -r id; do echo $((id)); done |
    awk -v a="$a" -v b="$b" '$1 == a {pa = NR} $1 == b {pb = NR} END {exit !(pa > 0 && pb > 0 && pa < pb)}'
}

# place_of <title>: sets OX OY, the window's outer top-left. Without a title
# bar the window is its client area (metacity keeps telling the frame it
# would give a decorated window).
place_of() {
  if [ "$1" == 1 ]; then outer_geometry; else client_geometry; OX=$CX OY=$CY; fi
}

# at_place <title> <left> <top>: the window's outer rectangle starts there.
at_place() {
  place_of "$1"
  [ "$OX,$OY" == "$2,$3" ]
}

# round_trip <title> <label> [after]: starts in a row from a stored place;
# every start must show the window there and store it unchanged. The
# command "after" runs in the last start, before it closes.
round_trip() {
  local title=$1 label=$2 after=${3:-} run lost="" stored
  ini_write title="$title" keep=1 left=200 top=150 width=330 height=170
  for run in $(seq 1 "$runs"); do
    app_start
    # A busy machine may show the manager's way there; the place must come.
    try_wait_for 3 at_place "$title" 200 150 || true
    place_of "$title"
    [ "$OX,$OY" == "200,150" ] || lost="$lost start $run showed at $OX,$OY;"
    [ "$run" != "$runs" ] || [ -z "$after" ] || "$after"
    app_close_wm
    stored="$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)"
    [ "$stored" == "200,150,330,170" ] || lost="$lost start $run stored $stored;"
  done
  expect_eq "${lost:-none}" none "$label: $runs starts at 200,150 (330x170), places or sizes lost"
}

# Minimises the window and restores it as a task bar would, then minimises
# it again and starts the program once more, which brings it back; the
# window keeps its place (the round trip checks the place stored).
minimise_restore() {
  xdotool windowminimize "$WID"
  wait_for "$E2E_WAIT" "$wm to minimise the window" hidden
  wmctrl -i -a "$WID"
  wait_for "$E2E_WAIT" "$wm to restore the window" shown
  settle
  outer_geometry
  expect_eq "$OX,$OY" "200,150" "$wm: place after minimise and restore"
  xdotool windowminimize "$WID"
  wait_for "$E2E_WAIT" "$wm to minimise the window again" hidden
  in_session "$APP_BIN" >>"$e2e_scratch/second.log" 2>&1 ||
    e2e_check_failed "$wm: the second start failed"
  if try_wait_for "$E2E_WAIT" shown; then
    settle
    outer_geometry
    expect_eq "$OX,$OY" "200,150" "$wm: place after a second start restored the window"
    expect_eq "$(xdotool search --onlyvisible --name '^Pindoble' | wc -l)" 1 "$wm: one window after the second start"
  else
    e2e_check_failed "$wm: a second start did not bring the minimised window back"
    wmctrl -i -a "$WID"
  fi
}

# On top keeps the window above a window activated over it; a size given to
# the mapped window is stored; then Close's message box (sheet 2 has no file, so moving sheet 3 down fails once) is
# centred on the screen by its frame.
on_top_and_box() {
  local main_wid cover cover_pid dx dy
  rm -rf "$SHEETS"
  mkdir -p "$SHEETS"
  chmod 700 "$SHEETS"
  ini_write title=1 keep=1 ontop=1 tabcount=4 tabnum=0 left=100 top=100
  printf 'first' >"$(sheet_file 0)"
  printf 'second' >"$(sheet_file 1)"
  printf 'fourth' >"$(sheet_file 3)"
  app_start
  main_wid=$WID
  xmessage -geometry 300x200+150+150 -name pindoble-e2e-cover cover >/dev/null 2>&1 &
  cover_pid=$!
  wait_for "$E2E_WAIT" "the covering window" xdotool search --onlyvisible --classname pindoble-e2e-cover
  cover=$(xdotool search --onlyvisible --classname pindoble-e2e-cover | head -n1)
  wmctrl -i -a "$cover"
  settle
  expect "$wm: On top keeps the window above an activated window" above "$main_wid" "$cover"
  expect "$wm: On top is the state _NET_WM_STATE_ABOVE" wm_state_has _NET_WM_STATE_ABOVE
  kill "$cover_pid" 2>/dev/null || true
  wait "$cover_pid" 2>/dev/null || true
  # A size given to the mapped window is its own: stored at the exit.
  xdotool windowsize "$main_wid" 360 210
  try_wait_for 3 eval 'client_geometry; [ "$CW,$CH" == 360,210 ]' ||
    e2e_check_failed "$wm: the window did not take the size 360x210 (${CW}x$CH)"

  own_band && E2E_BAR_EDGE=$BAND_EDGE
  press Close
  unset E2E_BAR_EDGE
  box_mapped() { xdotool search --onlyvisible --name '^pindoble$' >/dev/null 2>&1; }
  wait_for "$E2E_WAIT" "Close's message box" box_mapped
  WID=$(xdotool search --onlyvisible --name '^pindoble$' | head -n1)
  box_centred() {
    outer_geometry
    [ "$((OX - (SCREEN_W - OW) / 2)),$((OY - (SCREEN_H - OH) / 2))" == 0,0 ]
  }
  try_wait_for 3 box_centred || true
  outer_geometry
  e2e_log "$wm: message box outer $OX,$OY ${OW}x$OH, frame $FL,$FR,$FT,$FB"
  dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "$wm: the message box has a frame" [ "$FT" -gt 0 ]
  expect "$wm: Close's box centred by its frame (off by $dx,$dy)" within 2 "$dx" "$dy"
  shot "$wm-message-box"
  xdotool key Return
  WID=$main_wid
  try_wait_for "$E2E_WAIT" eval '! box_mapped' || e2e_check_failed "$wm: the message box did not go after Return"
  settle 0.3
  app_close_wm
  # The size of the client area: the window's own band and edges are its frame.
  local given=360,210
  own_band && given=$((360 - 2 * BAND_EDGE)),$((210 - BAND_TOP - BAND_EDGE))
  expect_eq "$(ini_get ontop),$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)" "1,100,100,$given" \
    "$wm: ontop, left, top and the size given stored"
  rm -rf "$SHEETS"
}

# --- i3 ------------------------------------------------------------------------
# The window is in a tile: far larger than the 330x170 it asked for.
in_tile() { client_geometry; [ "$CW" -gt 600 ] && [ "$CH" -gt 600 ]; }
floating_at() { client_geometry; [ "$CW,$CH" == "$1" ]; }
i3_do() { i3-msg "[id=$WID] $1" >>"$e2e_scratch/i3-msg.log" 2>&1 || e2e_check_failed "i3-msg $1"; }

# tile_round_trip <title> <label>: starts in a row in a tile, from the place
# and size a floating manager stored; none of them stores the tile's.
tile_round_trip() {
  local title=$1 label=$2 run lost="" stored
  ini_write title="$title" keep=1 left=200 top=150 width=330 height=170
  for run in $(seq 1 "$runs"); do
    app_start
    try_wait_for 3 in_tile || lost="$lost start $run not in a tile (${CW}x$CH);"
    [ "$run" != "$runs" ] || shot "i3-tile-title-$title"
    app_close_wm
    stored="$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)"
    [ "$stored" == "200,150,330,170" ] || lost="$lost start $run stored $stored;"
  done
  expect_eq "${lost:-none}" none "i3, $label: $runs starts in a tile keep 200,150 330x170"
}

# The user floats the window and resizes it: that size and place are the
# window's own and stored, whether it floats at the exit or is back in a tile.
float_and_resize() {
  local back=$1 frame
  ini_write title=1 keep=1 left=200 top=150 width=330 height=170
  app_start
  try_wait_for 3 in_tile || true
  i3_do "floating enable"
  try_wait_for 3 floating_at 330,170 || e2e_check_failed "i3: the floating window did not get its own size (${CW}x$CH)"
  i3_do "resize set 420 260"
  try_wait_for 3 eval '! floating_at 330,170' || true
  settle 0.3
  client_geometry
  frame=$(top_level "$WID")
  read -r OX OY < <(xwininfo -id "$frame" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
  local own="$OX,$OY,$CW,$CH"
  e2e_log "i3: floated and resized to $own (outer place, client size)"
  if [ "$back" == tile ]; then
    i3_do "floating disable"
    try_wait_for 3 in_tile || e2e_check_failed "i3: the window did not go back into a tile"
    shot i3-back-in-tile
  fi
  app_close_wm
  expect_eq "$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)" "$own" \
    "i3: the size given while floating stored (exit $([ "$back" == tile ] && echo in a tile || echo floating))"
}

i3_cases() {
  tile_round_trip 1 "Title on"
  tile_round_trip 0 "Title off"
  float_and_resize floating
  float_and_resize tile
}

ran=0
for wm in "${managers[@]}"; do
  if ! command -v "$wm" >/dev/null; then
    e2e_log "SKIPPED: $wm is not installed (scripts/install-deps.sh installs it)"
    continue
  fi
  ran=$((ran + 1))
  e2e_start_wm "$wm"
  settle 1
  e2e_log "=== $wm"
  if [ "$wm" == i3 ]; then
    i3_cases
    e2e_stop_wm
    continue
  fi

  # --- the first start: centred by the frame, and that place stored -------
  rm -f "$INI"
  app_start
  outer_geometry
  e2e_log "$wm: first start outer $OX,$OY ${OW}x$OH, frame $FL,$FR,$FT,$FB"
  dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "$wm: first start centred by its frame (off by $dx,$dy)" within 2 "$dx" "$dy"
  if own_band; then
    expect "$wm: the window asks for no frame, its own title band stands for it" frameless
  else
    expect "$wm: the first start has a frame" [ "$FT" -gt 0 ]
  fi
  shot "$wm-first-start"
  expect "$wm: the title lettering on the screen" try_wait_for 3 lettered
  read -r ox0 oy0 <<<"$OX $OY"
  if own_band; then
    # The band moves the window through the manager, the pressed point
    # staying under the pointer; the place it ends at is stored.
    xdotool mousemove "$((OX + OW / 2))" "$((OY + 12))"
    settle 0.3
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6 7 8 9 10; do
      xdotool mousemove "$((OX + OW / 2 + step * 6))" "$((OY + 12 + step * 4))"
      sleep 0.1
    done
    sleep 0.3
    xdotool mouseup 1
    settle
    outer_geometry
    expect "$wm: a drag of the band by +60,+40 moved the window there (moved $((OX - ox0)),$((OY - oy0)))" \
      within 2 "$((OX - ox0 - 60))" "$((OY - oy0 - 40))"
    shot "$wm-band-dragged"
    read -r ox0 oy0 <<<"$OX $OY"
  fi
  app_close_wm
  expect_eq "$(ini_get left),$(ini_get top)" "$ox0,$oy0" "$wm: the first start's place stored"

  # --- a stored place comes back, start after start; minimise, restore ------
  round_trip 1 "$wm, Title on" minimise_restore
  round_trip 0 "$wm, Title off"

  on_top_and_box
  e2e_stop_wm
done

# Never a pass without a manager tried.
if [ "$ran" -eq 0 ]; then
  e2e_log "SKIP: none of the window managers (${managers[*]}) is installed"
  exit 77
fi
e2e_end
