#!/usr/bin/env bash
# The keyboard alone, from the first moment: keys typed right after start
# land in the shown sheet; Ctrl+PageDown and Ctrl+PageUp switch sheets and
# wrap round; Tab reaches the switches and buttons and Space presses New;
# arrow keys on the tab strip switch sheets with the focus left on the strip;
# a click on a tab hands the focus back to the editor. What each key did is
# read back from the sheet files at exit.
#
#   tests/e2e/keyboard.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin keyboard "${1:?usage: keyboard.sh <pindoble-binary>}"

mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
printf 'zero' >"$(sheet_file 0)"
printf 'one' >"$(sheet_file 1)"
printf 'two' >"$(sheet_file 2)"
ini_write keep=1 tabcount=3 tabnum=0 width=320 height=160

key() { xdotool key --delay 60 "$@"; settle 0.3; }

app_start
# No click first: the editor has the focus from the start.
xdotool type --delay 30 "A"
key ctrl+Next
xdotool type --delay 30 "B"
# Back past sheet 0 to the last sheet.
key ctrl+Prior ctrl+Prior
xdotool type --delay 30 "C"
# Editor, On top, Title, Keep, New.
key Tab Tab Tab Tab
shot new-focused
key space
xdotool type --delay 30 "D"
# Back to the strip; two arrows, the second only works if the first left the
# focus there; then into the editor of sheet 1.
key shift+Tab
key Left
key Left
key Tab
xdotool type --delay 30 "E"
shot after-arrows
click_tab 0 4 1
xdotool type --delay 30 "F"
settle
app_close_wm

expect_eq "$(cat "$(sheet_file 0)")" "FAzero" "sheet 0: typed after start and after a click on its tab"
expect_eq "$(cat "$(sheet_file 1)")" "EBone" "sheet 1: after Ctrl+PageDown and after the arrow keys"
expect_eq "$(cat "$(sheet_file 2)")" "Ctwo" "sheet 2: Ctrl+PageUp wrapped round from sheet 0"
expect_eq "$(cat "$(sheet_file 3)")" "D" "sheet 3: New pressed with Space, the editor focused after it"
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "4,0" "tabcount,tabnum at exit"

e2e_end
