#!/usr/bin/env bash
# The window's place under the window managers of Debian's desktops, each
# started once in one X session: the first start is centred by its frame, a
# stored place comes back exactly, start after start (Title on and off), a
# minimise and restore keeps the place, On top keeps the window above an
# activated one, a second start brings a minimised window back where it was,
# and Close's message box is centred by its frame.
#
#   tests/e2e/window_managers.sh <pindoble-binary>
# E2E_MANAGERS chooses the managers (default: openbox fluxbox kwin_x11); a
# manager that is not installed is skipped with a message. Also known:
# xfwm4, metacity, icewm. E2E_RUNS: starts in a row per Title state (5).
E2E_SCREEN=${E2E_SCREEN:-1280x1024x24}
source "$(dirname "$0")/lib.sh"
e2e_begin window_managers "${1:?usage: window_managers.sh <pindoble-binary>}"
e2e_stop_wm

managers=(${E2E_MANAGERS:-openbox fluxbox kwin_x11})
runs=${E2E_RUNS:-5}

# within <limit> <dx> <dy>: both offsets at most limit pixels either way.
within() { [ "${2#-}" -le "$1" ] && [ "${3#-}" -le "$1" ]; }

# The window is on the screen, not minimised.
shown() { xwininfo -id "$WID" 2>/dev/null | grep -q 'IsViewable'; }
hidden() { ! shown; }

# round_trip <title> <label>: runs starts in a row from a stored place;
# every start must show the window there and store it unchanged.
round_trip() {
  local title=$1 label=$2 run lost="" stored
  ini_write title="$title" keep=1 left=200 top=150 width=330 height=170
  for run in $(seq 1 "$runs"); do
    app_start
    outer_geometry
    [ "$OX,$OY" == "200,150" ] || lost="$lost start $run showed at $OX,$OY;"
    app_close_wm
    stored="$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)"
    [ "$stored" == "200,150,330,170" ] || lost="$lost start $run stored $stored;"
  done
  expect_eq "${lost:-none}" none "$label: $runs starts at 200,150 (330x170), places or sizes lost"
}

# box_centred <label>: Close's message box (sheet 2 has no file, so moving
# sheet 3 down fails once) is centred on the screen by its frame.
box_centred() {
  local label=$1 main_wid
  rm -rf "$SHEETS"
  mkdir -p "$SHEETS"
  chmod 700 "$SHEETS"
  ini_write title=1 keep=1 tabcount=4 tabnum=0 left=40 top=40
  printf 'first' >"$(sheet_file 0)"
  printf 'second' >"$(sheet_file 1)"
  printf 'fourth' >"$(sheet_file 3)"
  app_start
  main_wid=$WID
  press Close
  box_mapped() { xdotool search --onlyvisible --name '^pindoble$' >/dev/null 2>&1; }
  wait_for "$E2E_WAIT" "Close's message box" box_mapped
  WID=$(xdotool search --onlyvisible --name '^pindoble$' | head -n1)
  settle
  outer_geometry
  e2e_log "$label: message box outer $OX,$OY ${OW}x$OH, frame $FL,$FR,$FT,$FB"
  local dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "$label: the message box has a frame" [ "$FT" -gt 0 ]
  expect "$label: Close's box centred by its frame (off by $dx,$dy)" within 2 "$dx" "$dy"
  shot "$E2E_WM-message-box"
  xdotool key Return
  WID=$main_wid
  try_wait_for "$E2E_WAIT" eval '! box_mapped' || e2e_check_failed "$label: the message box did not go after Return"
  settle 0.3
  app_close_wm
  rm -rf "$SHEETS"
}

for wm in "${managers[@]}"; do
  if ! command -v "$wm" >/dev/null; then
    e2e_log "SKIPPED: $wm is not installed (scripts/install-deps.sh installs it)"
    continue
  fi
  e2e_start_wm "$wm"
  settle 1
  e2e_log "=== $wm"

  # --- the first start: centred by the frame, and that place stored -------
  rm -f "$INI"
  app_start
  outer_geometry
  e2e_log "$wm: first start outer $OX,$OY ${OW}x$OH, frame $FL,$FR,$FT,$FB"
  dx=$((OX - (SCREEN_W - OW) / 2)) dy=$((OY - (SCREEN_H - OH) / 2))
  expect "$wm: first start centred by its frame (off by $dx,$dy)" within 2 "$dx" "$dy"
  expect "$wm: the first start has a frame" [ "$FT" -gt 0 ]
  shot "$wm-first-start"
  read -r ox0 oy0 <<<"$OX $OY"
  app_close_wm
  expect_eq "$(ini_get left),$(ini_get top)" "$ox0,$oy0" "$wm: the first start's place stored"

  # --- a stored place comes back, start after start -----------------------
  round_trip 1 "$wm, Title on"
  round_trip 0 "$wm, Title off"

  # --- minimise and restore, by the task bar and by a second start ----------
  ini_write title=1 keep=1 left=200 top=150
  app_start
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
  app_close_wm
  expect_eq "$(ini_get left),$(ini_get top)" "200,150" "$wm: place stored after minimise and restore"

  # --- On top: above a window activated over it ------------------------------
  ini_write title=1 keep=1 ontop=1 left=100 top=100
  app_start
  main_wid=$WID
  xmessage -geometry 300x200+150+150 -name pindoble-e2e-cover cover >/dev/null 2>&1 &
  cover_pid=$!
  wait_for "$E2E_WAIT" "the covering window" xdotool search --onlyvisible --classname pindoble-e2e-cover
  cover=$(xdotool search --onlyvisible --classname pindoble-e2e-cover | head -n1)
  wmctrl -i -a "$cover"
  settle
  stacking=$(for id in $(xprop -root _NET_CLIENT_LIST_STACKING | tr -d ',' | cut -d'#' -f2); do echo $((id)); done)
  above=$(awk -v a="$main_wid" -v b="$cover" '$1 == a {pa = NR} $1 == b {pb = NR} END {print (pa > pb && pb > 0) ? "yes" : "no"}' <<<"$stacking")
  expect_eq "$above" yes "$wm: On top keeps the window above an activated window"
  expect "$wm: On top is the state _NET_WM_STATE_ABOVE" wm_state_has _NET_WM_STATE_ABOVE
  kill "$cover_pid" 2>/dev/null || true
  wait "$cover_pid" 2>/dev/null || true
  app_close_wm
  expect_eq "$(ini_get ontop),$(ini_get left),$(ini_get top)" "1,100,100" "$wm: ontop, left, top stored"

  box_centred "$wm"
  e2e_stop_wm
done

e2e_end
