#!/usr/bin/env bash
# Logging off or a shutdown must not lose the shown sheet: SIGTERM, SIGHUP
# and SIGINT end the program through its normal close path (the sheet is
# stored and the settings are written), and a broken X connection still
# stores the shown sheet.
#
#   tests/e2e/signals.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin signals "${1:?usage: signals.sh <pindoble-binary>}"

sheet0=$(sheet_file 0)
for signal in TERM HUP INT; do
  rm -f "$INI"
  app_start
  note="Note before SIG$signal"$'\n'"second line, $signal"
  replace_text "$note"
  # A change of a setting shows that this run wrote control.ini.
  press +
  shot "before-sig$(tr 'A-Z' 'a-z' <<<"$signal")"
  kill -"$signal" "$APP_PID"
  app_wait_exit
  expect_eq "$APP_STATUS" 0 "exit status after SIG$signal"
  expect_eq "$(tr -d '\r' <"$sheet0" 2>/dev/null)" "$note" "0.pnb after SIG$signal"
  expect_eq "$(grep -c $'\r$' "$sheet0" 2>/dev/null)" 1 "CR LF line break in 0.pnb after SIG$signal"
  expect_eq "$(ini_get font),$(ini_get fontsize),$(ini_get tabcount),$(ini_get tabnum),$(ini_get width)" \
    "8,8,1,0,320" "font,fontsize,tabcount,tabnum,width written at SIG$signal"
  expect_eq "$(grep -c '=' "$INI" 2>/dev/null)" 14 "keys in control.ini after SIG$signal"
done

# The X server goes away under the program (the session ends without a
# goodbye): the program ends and the shown sheet is stored.
app_start
note=$'Typed just before the display went away\nline two'
replace_text "$note"
shot before-x-dies
kill -KILL "$(xvfb_pid)"
forget_x
app_wait_exit
e2e_log "exit status after the X connection broke: $APP_STATUS"
expect_eq "$(tr -d '\r' <"$sheet0" 2>/dev/null)" "$note" "0.pnb after the X connection broke"

e2e_end
