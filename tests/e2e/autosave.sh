#!/usr/bin/env bash
# Typed text reaches its sheet file without a switch or an exit: a kill -9
# two and a half seconds after typing loses nothing. While Close's message
# box is up nothing is stored, and what is typed once it is dismissed lands
# in the sheet then shown.
#
#   tests/e2e/autosave.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin autosave "${1:?usage: autosave.sh <pindoble-binary>}"

crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }
# holds <n> <text>: the file of sheet n holds exactly the text, CR LF breaks.
holds() { [ -f "$(sheet_file "$1")" ] && [ "$(od -An -c "$(sheet_file "$1")")" == "$(crlf "$2" | od -An -c)" ]; }
expect_holds() {
  if holds "$1" "$2"; then e2e_log "ok: $3"; else e2e_check_failed "$3: $(sheet_file "$1") holds [$(file_bytes "$(sheet_file "$1")")]"; fi
}
# Name, inode, size and modification time of every file in the sheet folder.
stamps() { stat -c '%n %i %s %y' "$SHEETS"/* 2>/dev/null || true; }

# --- kill -9 after typing ------------------------------------------------------
app_start
note=$'Typed, and then the program was killed\nwithout a switch or an exit'
replace_text "$note"
sleep 2.5
shot typed-before-kill
kill -KILL "$APP_PID"
app_wait_exit
expect_eq "$APP_STATUS" 137 "exit status after kill -9"
expect_holds 0 "$note" "sheet 0 holds the typed text, with CR LF, after kill -9"

# --- typing around Close's message box ------------------------------------------
# Sheets 0 to 2 with sheet 2's file gone: Close of sheet 0 moves sheet 1 to 0
# and then cannot move sheet 2, which shows the message box.
rm -f "$SHEETS"/*
ini_write keep=1 tabcount=3 tabnum=0
printf 'sheet 0' >"$(sheet_file 0)"
printf 'sheet 1' >"$(sheet_file 1)"
app_start
focus_editor
bar_locate
close_x=$((BTN_L[2] + BTN_W[2] / 2))
# Close follows the typing at once, while its store is still to come.
xdotool type --delay 20 -- " typed before Close"
xdotool mousemove "$((CX + close_x))" "$((CY + BAR_Y))" click 1
find_box() { xdotool search --onlyvisible --name '^pindoble$' 2>/dev/null | head -n1; }
wait_for "$E2E_WAIT" "Close's message box" find_box
box=$(find_box)
before=$(stamps)
# Keys meant for the editor while the box is up (no letter of the box's button).
xdotool type --delay 20 -- "xyz"
sleep 2.5
shot close-message-box
expect_eq "$(stamps)" "$before" "sheet files while the message box is up"
expect "the message box is still up" [ -n "$(find_box)" ]
xdotool windowactivate --sync "$box" key Return
wait_for "$E2E_WAIT" "the message box to go" bash -c "! xdotool search --onlyvisible --name '^pindoble$' >/dev/null 2>&1"
sleep 2.5
expect_holds 0 "sheet 1" "sheet 1 moved to 0, and the closed sheet's typing stored nowhere"
expect "no sheet file 1 or 2 after Close" test ! -e "$(sheet_file 1)" -a ! -e "$(sheet_file 2)"
no_file_holds() { ! grep -q -- "$1" "$SHEETS"/*; }
expect "no file holds the closed sheet's typing" no_file_holds typed
focus_editor
type_text " and more"
sleep 2.5
expect_holds 0 "sheet 1 and more" "typing after Close stored under sheet 0, the sheet shown"
shot after-close
press Exit
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status"
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "2,0" "tabcount,tabnum"

e2e_end
