#!/usr/bin/env bash
# Text is never lost at the edges: a sheet restored from the trash and one
# typed under a hand-edited tabnum survive New; typing is stored before a
# dialog opens; loaded text is in its sheet file at once; a sheet that cannot
# be stored shows a "not saved" mark, read over AT-SPI, that goes once a
# store succeeds again.
#
#   tests/e2e/kept_sheets.sh <pindoble-binary>
# Needs: dbus-daemon, at-spi2-core, python3-gi and gir1.2-atspi-2.0.
source "$(dirname "$0")/lib.sh"
e2e_begin kept_sheets "${1:?usage: kept_sheets.sh <pindoble-binary>}"

e2e_session_bus

crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }
holds() { [ -f "$(sheet_file "$1")" ] && [ "$(od -An -c "$(sheet_file "$1")")" == "$(crlf "$2" | od -An -c)" ]; }
expect_holds() {
  if holds "$1" "$2"; then e2e_log "ok: $3"; else e2e_check_failed "$3: $(sheet_file "$1") holds [$(file_bytes "$(sheet_file "$1")")]"; fi
}
fresh() {
  rm -rf "$SHEETS"
  mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
}
app_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
dialog_open() { [ "$(app_windows)" -ge 2 ]; }
dialog_gone() { [ "$(app_windows)" -le 1 ]; }
names_script="$(dirname "$0")/a11y_names.py"
# Through a file: grep -q would end the walk early, and pipefail takes that for a failure.
not_saved_mark() { /usr/bin/python3 "$names_script" >"$e2e_scratch/names-mark"; grep -q "not saved" "$e2e_scratch/names-mark"; }
no_not_saved_mark() { /usr/bin/python3 "$names_script" >"$e2e_scratch/names" && ! grep -q "not saved" "$e2e_scratch/names"; }

# --- a sheet restored from the trash while the program runs ---------------------
fresh
ini_write keep=1 tabcount=2 tabnum=1
printf 'zero' >"$(sheet_file 0)"
printf 'restored text' >"$(sheet_file 1)"
app_start
press Close
trash=$HOME/.local/share/Trash
expect "Close put sheet 1 into the trash" test -f "$trash/files/1.pnb"
# What a file manager's Restore does.
mv "$trash/files/1.pnb" "$(sheet_file 1)" && rm -f "$trash/info/1.pnb.trashinfo"
press New
focus_editor
type_text " and typed"
sleep 2.5
shot restored-then-new
expect_holds 1 "restored text and typed" "New took the restored sheet's file over as sheet 1"
press Exit
app_wait_exit
expect_eq "$(ini_get tabcount)" 2 "tabcount after New over the restored sheet"

# --- typing under a hand-edited tabnum beyond the tabs ---------------------------
fresh
ini_write keep=1 tabcount=1 tabnum=3
printf 'zero' >"$(sheet_file 0)"
app_start
replace_text "typed at three"
sleep 2.5
expect_holds 3 "typed at three" "typing under tabnum 3 stored as sheet 3"
press New
press New
press New
sleep 1
expect_holds 3 "typed at three" "three News leave sheet 3's text"
press Exit
app_wait_exit

# --- typing right before a dialog ----------------------------------------------
fresh
ini_write keep=1 tabcount=1 tabnum=0
printf 'zero' >"$(sheet_file 0)"
app_start
focus_editor
xdotool type --delay 20 -- " typed"
xdotool key ctrl+s
wait_for "$E2E_WAIT" "the Save dialog to open" dialog_open
sleep 1
shot save-dialog-open 0 0 "$SCREEN_W" "$SCREEN_H"
expect_holds 0 "zero typed" "typing before Ctrl+S stored while the Save dialog is open"
xdotool key Escape
wait_for "$E2E_WAIT" "the Save dialog to close" dialog_gone

# --- Load, then a kill at once ---------------------------------------------------
mkdir -p "$HOME/files"
printf 'loaded text' >"$HOME/files/pick.txt"
xdotool key ctrl+o
wait_for "$E2E_WAIT" "the Load dialog to open" dialog_open
settle 0.5
xdotool type --delay 20 -- "$HOME/files/pick.txt"
xdotool key Return
wait_for "$E2E_WAIT" "the Load dialog to close" dialog_gone
sleep 0.3
kill -KILL "$APP_PID"
app_wait_exit
expect_holds 1 "loaded text" "the loaded text is in sheet 1's file at once"

# --- a sheet that cannot be stored ----------------------------------------------
fresh
ini_write keep=1 tabcount=1 tabnum=0
printf 'zero' >"$(sheet_file 0)"
chmod 0444 "$(sheet_file 0)"  # no write bit: refused even to root
app_start
focus_editor
type_text " unsaved"
expect "a \"not saved\" mark while sheet 0 cannot be stored" try_wait_for "$E2E_WAIT" not_saved_mark
shot not-saved
chmod 0644 "$(sheet_file 0)"
# No more typing: the program keeps trying by itself.
expect "the mark goes once a store succeeds" try_wait_for "$E2E_WAIT" no_not_saved_mark
expect_holds 0 "zero unsaved" "sheet 0 stored once it could be"
shot saved-again
press Exit
app_wait_exit

e2e_end
