#!/usr/bin/env bash
# Several sheets on tabs, as a user keeps them: type into sheet 0, New, type
# into sheet 1, back to tab 0 and on, Close a sheet in the middle, Exit; the
# next start (Keep on) shows the same tabs and the same sheet. Then enough
# sheets to wrap the tabs into two rows, and a click on a tab of the far row.
# What the editor shows is read back from the sheet files, which a switch,
# New and the exit write from the editor.
#
#   tests/e2e/tabs.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin tabs "${1:?usage: tabs.sh <pindoble-binary>}"

# sheet_is <n> <text>: the file of sheet n holds the text, lines in CR LF.
sheet_is() { [ "$(file_bytes "$(sheet_file "$1")")" == "$(printf '%s' "${2//$'\n'/$'\r\n'}" | od -An -c | tr -s ' \n' ' ')" ]; }
# wait_sheet <n> <text> <what>: bounded wait for a file the program writes.
wait_sheet() {
  if try_wait_for "$E2E_WAIT" sheet_is "$1" "$2"; then
    e2e_log "ok: $3"
  else
    e2e_check_failed "$3: $(sheet_file "$1") holds [$(file_bytes "$(sheet_file "$1")")], expected [$2]"
  fi
}

app_start
alpha=$'Alpha: call the plumber\nabout the kitchen tap'
beta='Beta: buy stamps'
gamma='Gamma: book the train'
delta='Delta: water the plants'

replace_text "$alpha"
press New
wait_sheet 0 "$alpha" "New stored sheet 0"
expect_eq "$(file_bytes "$(sheet_file 1)")" "" "New created an empty file for sheet 1"
focus_editor
type_text "$beta"
shot two-tabs

click_tab 0 2 1
wait_sheet 1 "$beta" "switching to tab 0 stored sheet 1"
# What is typed now lands after the text the editor shows for sheet 0.
focus_editor
type_text " (seen again)"
click_tab 1 2 0
wait_sheet 0 "$alpha (seen again)" "tab 0 showed sheet 0's text"

# Two more sheets: 0 1 2 3, with 3 shown.
press New
focus_editor
type_text "$gamma"
press New
wait_sheet 2 "$gamma" "New stored sheet 2"
focus_editor
type_text "$delta"
shot four-tabs

# Close sheet 1 in the middle: its file goes, 2 and 3 move down, the tab
# strip keeps tabs 0 to 2 and shows the former sheet 2 as sheet 1.
click_tab 1 4 3
wait_sheet 3 "$delta" "switching to tab 1 stored sheet 3"
press Close
settle
expect "Close removed the last sheet file" [ ! -e "$(sheet_file 3)" ]
wait_sheet 1 "$gamma" "Close moved sheet 2 to 1"
wait_sheet 2 "$delta" "Close moved sheet 3 to 2"
focus_editor
type_text " - edited after Close"
shot after-close

press Exit
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status"
expect_eq "$(ini_get tabcount),$(ini_get tabnum),$(ini_get keep)" "3,1,1" "tabcount,tabnum,keep after the first run"
wait_sheet 1 "$gamma - edited after Close" "after Close the editor showed the former sheet 2 under tab 1"
wait_sheet 0 "$alpha (seen again)" "sheet 0 kept"
expect_eq "$(ls "$SHEETS" | grep '\.pnb$' | tr '\n' ' ')" "0.pnb 1.pnb 2.pnb " "sheet files kept (Keep on)"

# The next start shows the same three tabs with sheet 1 in the editor.
app_start
shot restarted
focus_editor
type_text " and again"
click_tab 2 3 1
wait_sheet 1 "$gamma - edited after Close and again" "the restart showed sheet 1 in the editor"
focus_editor
type_text " (third tab)"
click_tab 0 3 2
wait_sheet 2 "$delta (third tab)" "the restart rebuilt tab 2 with sheet 2"

# Enough sheets to wrap: the default 320-pixel window holds 13 tabs a row.
for _ in $(seq 12); do press New; done
focus_editor
type_text "Sheet 14, the last one"
shot two-rows-of-tabs
# Tab 0 now lies in the row above the selected tab's row.
click_tab 0 15 14
wait_sheet 14 "Sheet 14, the last one" "switching to tab 0 in the far row stored sheet 14"
shot two-rows-tab-0-selected
press Exit
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status of the second run"
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "15,0" "tabcount,tabnum after the second run"
wait_sheet 0 "$alpha (seen again)" "tab 0 in the far row showed sheet 0"
expect_eq "$(ls "$SHEETS" | grep -c '\.pnb$')" 15 "sheet files after the second run"

e2e_end
