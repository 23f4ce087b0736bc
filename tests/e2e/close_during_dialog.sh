#!/usr/bin/env bash
# A logout while a dialog is open: SIGTERM while the real Load dialog is up
# ends that dialog as Cancel would, and the program then closes normally and
# ends at once: the shown sheet and the settings are stored, no sheet is
# added and the dialog's folder is not remembered. A close by the window
# manager while the dialog is up does the same.
#
#   tests/e2e/close_during_dialog.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin close_during_dialog "${1:?usage: close_during_dialog.sh <pindoble-binary>}"

# The program's visible windows; more than one while a dialog is open.
app_windows() { xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l; }
dialog_open() { [ "$(app_windows)" -ge 2 ]; }

sheet0=$(sheet_file 0)
mkdir -p "$HOME/files"
printf 'loaded text' >"$HOME/files/pick.txt"

# name: how the close arrives while the Load dialog is open.
for how in sigterm wm-close; do
  rm -f "$INI" "$SHEETS"/*.pnb
  ini_write "indir=$HOME/files"
  app_start
  note="Typed before the $how"$'\n'"line two"
  replace_text "$note"
  press Load
  wait_for "$E2E_WAIT" "the Load dialog to open" dialog_open
  shot "load-dialog-before-$how" 0 0 "$SCREEN_W" "$SCREEN_H"

  started=$(date +%s%N)
  case $how in
    sigterm) kill -TERM "$APP_PID" ;;
    wm-close) wmctrl -i -c "$WID" ;;
  esac
  app_wait_exit
  e2e_log "$how: the program ended $((($(date +%s%N) - started) / 1000000)) ms after the close request"
  expect_eq "$APP_STATUS" 0 "exit status after the $how"
  expect_eq "$(tr -d '\r' <"$sheet0" 2>/dev/null)" "$note" "0.pnb holds the typed text after the $how"
  expect "no sheet added by the cancelled Load ($how)" [ ! -e "$(sheet_file 1)" ]
  expect_eq "$(ini_get tabcount),$(ini_get tabnum),$(ini_get indir)" "1,0,$HOME/files" \
    "tabcount,tabnum,indir after the $how"
  expect_eq "$(grep -c '=' "$INI" 2>/dev/null)" 15 "the fourteen keys and indir in control.ini after the $how"
done

e2e_end
