#!/usr/bin/env bash
# Notes come back: the sheets of a session killed with kill -9 get their tabs
# at the next start (Keep on and Keep off), and a closed sheet lies in the
# desktop's trash, from where a file manager restores it with its text.
#
#   tests/e2e/recovery.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin recovery "${1:?usage: recovery.sh <pindoble-binary>}"

TRASH="$HOME/.local/share/Trash"

# crash_with_three_new_tabs <suffix>: sheet 0 and three new sheets, each
# with a text, all stored; then kill -9.
crash_with_three_new_tabs() {
  local suffix=$1
  app_start
  replace_text "zero $suffix"
  press New
  focus_editor
  type_text "one $suffix"
  press New
  focus_editor
  type_text "two $suffix"
  press New
  focus_editor
  type_text "three $suffix"
  click_tab 2 4 3 # the switch stores sheet 3
  shot "before-kill-$suffix"
  kill -KILL "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

expect_sheets() {
  local suffix=$1 n
  local words=(zero one two three)
  for n in 0 1 2 3; do
    expect_eq "$(cat "$(sheet_file "$n")" 2>/dev/null)" "${words[n]} $suffix" "$n.pnb ($suffix)"
  done
}

# 1. Keep on: control.ini (if any) counts one sheet; four come back.
crash_with_three_new_tabs on
expect_eq "$(ini_get tabcount)" "" "tabcount before the restart (never exited)"
app_start
shot after-restart-keep-on
app_close_wm
expect_eq "$(ini_get tabcount)" 4 "tabcount after the restart with Keep on"
expect_sheets on

# 2. Keep off: the next start finds the four sheets; sheet 0 shows its text.
ini_write keep=0
rm -f "$SHEETS"/*.pnb
crash_with_three_new_tabs off
app_start
shot after-restart-keep-off
flip Keep # keep them this time, to look at them
app_close_wm
expect_eq "$(ini_get tabcount)" 4 "tabcount after the restart with Keep off"
expect_sheets off

# 3. Close: the last sheet, with a word typed just before, goes to the trash.
app_start
click_tab 3 4 0
focus_editor
type_text " and more"
press Close
shot after-close
expect_eq "$(cat "$TRASH/files/3.pnb" 2>/dev/null)" "three off and more" "the closed sheet in the trash"
info="$TRASH/info/3.pnb.trashinfo"
expect_eq "$(sed -n 1p "$info" 2>/dev/null)" "[Trash Info]" "the trash entry's header"
original=$(sed -n "s/^Path=//p" "$info" 2>/dev/null || true)
original=$(printf '%b' "${original//%/\\x}")
expect_eq "$original" "$(sheet_file 3)" "the trash entry's Path"
expect "a DeletionDate" grep -Eq '^DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$' "$info"
expect_eq "$(stat -c %a "$TRASH" "$TRASH/files" "$TRASH/info" | tr '\n' ' ')" "700 700 700 " "modes of the trash folders"
app_close_wm

# What a file manager's Restore does: the file goes back to its Path.
mv "$TRASH/files/3.pnb" "$original"
rm "$info"
expect_eq "$(cat "$(sheet_file 3)")" "three off and more" "the restored sheet file"

e2e_end
