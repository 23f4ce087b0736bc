#!/usr/bin/env bash
# A first start without settings, then closing the window through the window
# manager as its title bar's close button does: the window opens centred with
# its title bar, one tab and the help text; the exit writes the fourteen
# settings and keeps the help text as sheet 0. A second start opens the
# window at the stored place and a second close writes the same settings.
# A start that fails on an unreadable colour shows the error box on the
# screen, above everything, before the window; after OK the window opens.
#
#   tests/e2e/start_exit.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin start_exit "${1:?usage: start_exit.sh <pindoble-binary>}"

[ ! -e "$INI" ] || e2e_fail "control.ini exists before the first start"

app_start
shot first-start
outer_geometry
expect_eq "$(xprop -id "$WID" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//')" "Pindoble v1.1" "window title"
expect_eq "$(xprop -id "$WID" WM_CLASS)" 'WM_CLASS(STRING) = "pindoble", "pindoble"' "window class"
expect_eq "${CW}x${CH}" "320x160" "client size"
expect "the window manager framed the window (title bar)" [ "$FT" -gt "$FB" ]
centre_left=$(((SCREEN_W - OW) / 2))
centre_top=$(((SCREEN_H - OH) / 2))
expect_eq "$OX,$OY" "$centre_left,$centre_top" "outer top-left is the centred place on ${SCREEN_W}x${SCREEN_H}"

# The bar is laid out with full captions: the switches are found where the
# layout puts them, and "Close" is drawn as a word, not as its first letter.
bar_locate
e2e_log "bar: switch width $SW, controls $CTRL_H high, share $SHARE"
close_ink=$(caption_ink "${BUTTON[Close]}")
expect "full caption on Close (ink $close_ink px, text height $((CTRL_H - 4)))" \
  [ "$((close_ink * 10))" -gt "$(((CTRL_H - 4) * 15))" ]

app_close_wm
expect_eq "$APP_STATUS" 0 "exit status"

# All fourteen keys, in this order; left and top are checked on their own.
expected_ini="[pindoble]
fontname=arial
fontsize=7
fontcolor=clBlack
fontstyle=0
ontop=0
title=1
keep=1
width=320
height=160
left=*
top=*
font=7
tabcount=1
tabnum=0"
expect_eq "$(tr -d '\r' <"$INI" | sed 's/^left=.*/left=*/; s/^top=.*/top=*/')" "$expected_ini" "control.ini after the first exit"
expect_eq "$(ini_get left),$(ini_get top)" "$centre_left,$centre_top" "left,top stored for a first start: the centred place"
expect_eq "$(ini_get left),$(ini_get top)" "$OX,$OY" "left,top stored = the window's real outer top-left"
expect_eq "$(grep -c $'\r$' "$INI")" 15 "control.ini lines ending in CR LF"

sheet0=$(sheet_file 0)
expect "0.pnb starts with the help text's title and rule" \
  [ "$(head -c 20 "$sheet0" | od -An -c | tr -s ' \n' ' ')" == "$(printf 'Pindoble\r\n--------\r\n' | od -An -c | tr -s ' \n' ' ')" ]
expect_eq "$(tr -cd '\n' <"$sheet0" | wc -c)" 44 "line breaks in 0.pnb (45 lines, none after the last)"
expect_eq "$(grep -c $'\r$' "$sheet0")" 44 "CR LF line breaks in 0.pnb"
expect_eq "$(sed -n 42p "$sheet0" | tr -d '\r')" "Notes 2016: " "line 42 of the help text, trailing blank kept"
expect_eq "$(sed -n 14p "$sheet0" | tr -d '\r')" "On top" "line 14 of the help text"
expect_eq "$(ls "$SHEETS" | grep '\.pnb$')" "0.pnb" "sheet files after the first exit"

# Second start: the window comes back where it was and closing it again
# stores the same settings, so the place does not creep from run to run.
first_ini=$(cat "$INI")
stored_left=$(ini_get left) stored_top=$(ini_get top)
app_start
outer_geometry
expect_eq "$OX,$OY ${CW}x${CH}" "$stored_left,$stored_top 320x160" "second start: outer top-left and client size as stored"
shot second-start
app_close_wm
expect_eq "$APP_STATUS" 0 "exit status of the second run"
expect_eq "$(cat "$INI")" "$first_ini" "control.ini after the second exit"
expect "0.pnb still starts with the help text" grep -q '^Pindoble' "$sheet0"

# An unreadable colour fails the start: the error box comes first, on the
# screen and on top, captioned with the application title.
ini_write "fontcolor=red" "keep=1"
"$APP_BIN" >>"$e2e_scratch/pindoble.log" 2>&1 &
APP_PID=$!
error_box() { xdotool search --all --onlyvisible --pid "$APP_PID" --name '^pindoble$' 2>/dev/null | head -n1; }
error_box_shown() { [ -n "$(error_box)" ]; }
wait_for "$E2E_WAIT" "the error box of the failed start" error_box_shown
settle
box=$(error_box)
shot failed-start-box 0 0 "$SCREEN_W" "$SCREEN_H"
read -r BX BY BW BH < <(xwininfo -id "$box" | awk '
  /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF}
  END {print x, y, w, h}')
expect "the error box (${BW}x${BH} at $BX,$BY) lies on the ${SCREEN_W}x${SCREEN_H} screen" \
  [ "$BX" -ge 0 ] && [ "$BY" -ge 0 ] && [ "$((BX + BW))" -le "$SCREEN_W" ] && [ "$((BY + BH))" -le "$SCREEN_H" ]
expect "the error box is large enough to read (${BW}x${BH})" [ "$BW" -ge 150 ] && [ "$BH" -ge 60 ]
top_window=$(xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}')
expect_eq "$((top_window))" "$box" "the error box is the topmost window"
expect "no Pindoble window before the box is answered" bash -c "! xdotool search --onlyvisible --name '^Pindoble v' >/dev/null"
xdotool windowactivate --sync "$box" key Return
wait_for "$E2E_WAIT" "the window after the error box" window_mapped
WID=$(find_window)
settle
expect_eq "$(error_box)" "" "the error box is gone"
outer_geometry
expect_eq "$OX,$OY ${CW}x${CH}" "184,112 680x441" "the window at the form description's place, its client area at that size"
app_close_wm
expect_eq "$APP_STATUS" 0 "exit status after the failed start"
expect_eq "$(ini_get fontcolor)" "clWindowText" "the colour stored after the failed start"

e2e_end
