#!/usr/bin/env bash
# A file-size limit (ulimit -f) smaller than the shown sheet: the store at
# exit fails like a full disk, with "Stream write error" in the error box,
# instead of the signal ending the program. The window stays open, the old
# sheet file is kept and no temporary file is left behind; once the text fits
# the limit, Exit stores it and ends.
#
#   tests/e2e/file_size_limit.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin file_size_limit "${1:?usage: file_size_limit.sh <pindoble-binary>}"

sheet0=$(sheet_file 0)
mkdir -p "$SHEETS"
# 96 KiB of text, kept from an earlier run; the limit is 64 KiB.
head -c 98304 /dev/zero | tr '\0' 'x' >"$sheet0"
old_sum=$(md5sum <"$sheet0")
ini_write "tabcount=1" "tabnum=0"

box_open() { [ "$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | wc -l)" -ge 2 ]; }
box_text_shown() { xdotool search --onlyvisible --name '^pindoble$' >/dev/null 2>&1; }

# Start under the limit; the shell that starts it keeps its own.
app_start bash -c 'ulimit -f 64 && exec "$0"'
focus_editor
type_text "!"
press Exit
wait_for "$E2E_WAIT" "the error box" box_open
shot error-box 0 0 "$SCREEN_W" "$SCREEN_H"
expect "the program is still running after the failed store" app_running
expect "the error box is captioned with the application title" box_text_shown
expect_eq "$(md5sum <"$sheet0")" "$old_sum" "0.pnb kept its old text"
expect_eq "$(find "$SHEETS" -name '.*.tmp' -type f | wc -l)" 0 "no temporary file left"

# OK, then empty the sheet by hand and exit: that store fits. (Close would
# first store the text it sends to the trash, which fails the same way.)
xdotool key Return
settle
wait_for "$E2E_WAIT" "the error box to go" bash -c "! xdotool search --onlyvisible --name '^pindoble\$'"
focus_editor
xdotool key ctrl+a BackSpace
settle
press Exit
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status once the text fits the limit"
expect_eq "$(stat -c %s "$sheet0")" 0 "0.pnb holds the emptied sheet"
expect_eq "$(ini_get tabcount)" 1 "settings written at the exit"

e2e_end
