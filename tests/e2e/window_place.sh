#!/usr/bin/env bash
# The window stays where the user put it: presses that slip on the tabs, the
# strip, the editor or the bar never move it (only the edge drags, and only
# while Title is off); a frameless window writes back exactly the place it
# started at, run after run; Close's message box is centred on the screen
# with its frame; a frame the manager tells late still centres a first start.
#
#   tests/e2e/window_place.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin window_place "${1:?usage: window_place.sh <pindoble-binary>}"

# press_drag <what> <x> <y> <dx> <dy>: a left press at a point of the client
# area, a move in small steps by (dx, dy), and the release; the window must
# keep its place.
press_drag() {
  local what=$1 x=$2 y=$3 dx=$4 dy=$5 step
  outer_geometry
  local before="$OX,$OY"
  xdotool mousemove "$((CX + x))" "$((CY + y))"
  settle 0.2
  xdotool mousedown 1
  sleep 0.2
  for step in 1 2 3 4; do
    xdotool mousemove "$((CX + x + dx * step / 4))" "$((CY + y + dy * step / 4))"
    sleep 0.1
  done
  settle 0.3
  xdotool mouseup 1
  settle 0.5
  outer_geometry
  expect_eq "$OX,$OY" "$before" "$what: the window kept its place"
}

# presses_stay <label>: a press that slips on tab "0", one moved far on the
# empty strip, one in the editor and one on the bar between the switches and
# the buttons.
presses_stay() {
  local label=$1
  bar_locate
  local edge=$BAR_X tab_y=$((BAR_X + 2 + CTRL_H / 2))
  press_drag "$label, tab 0 slipping 2 pixels" "$((edge + 14))" "$tab_y" 2 1
  press_drag "$label, empty tab strip" "$((CW - edge - 40))" "$tab_y" -80 60
  press_drag "$label, editor" "$((CW / 2))" "$((CH / 2 - 10))" 60 25
  press_drag "$label, bar between switches and buttons" "$((BAR_X + 3 * SW + 11))" "$BAR_Y" 50 -40
}

# --- presses with Title on and off -------------------------------------------
ini_write title=1 keep=1 left=300 top=200
app_start
presses_stay "Title on"
expect_eq "$(xdotool search --onlyvisible --name '^Pindoble' | wc -l)" 1 "one window after the presses"
app_close_wm
expect_eq "$(ini_get left),$(ini_get top)" "300,200" "Title on: left,top stored after the presses"

ini_write title=0 keep=1 left=300 top=200
app_start
presses_stay "Title off"
# The edge itself still drags: the pressed point stays under the pointer.
outer_geometry
press_x=$((CW / 2)) press_y=$((CH - 1))
xdotool mousemove "$((CX + press_x))" "$((CY + press_y))"
settle 0.2
xdotool mousedown 1
sleep 0.2
xdotool mousemove "$((CX + press_x + 20))" "$((CY + press_y - 10))"
sleep 0.1
xdotool mousemove "$((CX + press_x + 40))" "$((CY + press_y - 30))"
settle 0.5
xdotool mouseup 1
settle
read -r ox oy <<<"$OX $OY"
outer_geometry
expect_eq "$OX,$OY" "$((ox + 40)),$((oy - 30))" "Title off: a press on the bottom edge drags the window"
app_close_wm
expect_eq "$(ini_get left),$(ini_get top)" "340,170" "Title off: left,top stored after the drag"

# --- a frameless place round-trips, run after run ------------------------------
ini_write title=0 keep=1 left=200 top=150 width=300 height=150
runs=20 lost=""
for run in $(seq 1 "$runs"); do
  app_start
  outer_geometry
  [ "$OX,$OY" == "200,150" ] || lost="$lost run $run showed at $OX,$OY;"
  app_close_wm
  stored="$(ini_get left),$(ini_get top)"
  [ "$stored" == "200,150" ] || lost="$lost run $run stored $stored;"
  # The next run reads what this one wrote.
done
expect_eq "${lost:-none}" none "$runs frameless starts and closes at 200,150: places lost"
expect_eq "$(ini_get title),$(ini_get width),$(ini_get height)" "0,300,150" "title,width,height after the frameless runs"

# --- Close's message box: the framed box centred on the screen ---------------
# Four tabs but three files, the first shown: the start closes the gap
# (3.pnb becomes 2.pnb), so moving the last, missing sheet down fails once
# and Close shows its message.
ini_write title=1 keep=1 tabcount=4 tabnum=0 left=40 top=40
mkdir -p "$SHEETS"
chmod 700 "$SHEETS"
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
e2e_log "message box: outer $OX,$OY ${OW}x$OH, frame $FL,$FR,$FT,$FB on ${SCREEN_W}x$SCREEN_H"
expect "the message box has a frame" [ "$FT" -gt 0 ]
expect_eq "$OX,$OY" "$(((SCREEN_W - OW) / 2)),$(((SCREEN_H - OH) / 2))" "the framed message box is centred on the screen"
shot message-box
xdotool key Return
WID=$main_wid
try_wait_for "$E2E_WAIT" eval '! box_mapped' || e2e_check_failed "the message box did not go after Return"
settle
expect_eq "$(tr -d '\r' <"$(sheet_file 1)")" "fourth" "after Close: the fourth sheet is sheet 1"
app_close_wm
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "3,0" "tabcount,tabnum after Close"
expect_eq "$(tr -d '\r' <"$(sheet_file 0)")" "second" "after Close: the second sheet is sheet 0"

# --- a frame told late --------------------------------------------------------
# A manager that tells the frame only after the program has stopped waiting
# for it (a busy kwin takes seconds): the first start is centred by that
# frame all the same, unless the window was moved meanwhile. No manager runs
# here; the extents are set by hand once the program's wait (3 s) is over.
e2e_stop_wm
late_frame() {
  sleep 4
  xprop -id "$WID" -f _NET_FRAME_EXTENTS 32c -set _NET_FRAME_EXTENTS "3,3,24,5"
}
at_client() { client_geometry; [ "$CX,$CY" == "$1" ]; }
rm -f "$INI"
app_start
client_geometry
late_frame
want="$(((SCREEN_W - CW - 6) / 2 + 3)),$(((SCREEN_H - CH - 29) / 2 + 24))"
try_wait_for 3 at_client "$want" || true
client_geometry
expect_eq "$CX,$CY" "$want" "a frame told late centres the first start by it (client place)"
shot late-frame
press Exit
app_wait_exit
expect_eq "$(ini_get left),$(ini_get top)" "$(((SCREEN_W - CW - 6) / 2)),$(((SCREEN_H - CH - 29) / 2))" \
  "the place centred by the late frame stored"

rm -f "$INI"
app_start
sleep 3.5  # the program has stopped waiting: the user moves the window
xdotool windowmove "$WID" 300 200
try_wait_for 3 at_client 300,200 || e2e_check_failed "the window did not move to 300,200"
late_frame
settle
client_geometry
expect_eq "$CX,$CY" "300,200" "a window moved before its frame is told stays where it was moved"
press Exit
app_wait_exit

e2e_end
