#!/usr/bin/env bash
# Earlier texts of a sheet come back with Ctrl+H: a text the user replaced
# (select all and type), across a restart; a text another program replaced;
# and a sheet's history after Close renumbered the sheets after it, and
# after Ctrl+Shift+T reopened the closed one. Escape writes nothing; Enter
# stores the shown text at once and typing goes on from it.
#
#   tests/e2e/history.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin history "${1:?usage: history.sh <pindoble-binary>}"

HISTORY="$SHEETS/history"
holds() { [ -f "$(sheet_file "$1")" ] && [ "$(cat "$(sheet_file "$1")")" == "$2" ]; }
expect_holds() {
  if try_wait_for 5 holds "$1" "$2"; then
    e2e_log "ok: $3"
  else
    e2e_check_failed "$3: sheet $1 holds [$(cat "$(sheet_file "$1")" 2>/dev/null)], not [$2]"
  fi
}
versions() { find "$HISTORY/$1" -name '*.pnv' 2>/dev/null | wc -l; }
keys() { xdotool key --delay 150 "$@"; settle 0.5; }

fresh_notes() {
  rm -rf "$SHEETS"
  mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
  local n=0 text
  for text in "$@"; do
    printf '%s' "$text" >"$(sheet_file $n)"
    n=$((n + 1))
  done
  ini_write keep=1 tabcount=$n tabnum=0
}

e2e_session_bus
focused_name() { /usr/bin/python3 "$(dirname "$0")/history_a11y.py"; }
# step_spoken <pattern>: the focused control's accessible name matches.
step_spoken() { [[ "$(focused_name)" == $1 ]]; }

# (a) The user's own replacement, got back after a restart.
fresh_notes "original note"
app_start
replace_text "oops"
expect_holds 0 "oops" "the replacement is stored"
expect_eq "$(versions 0)" 1 "versions of sheet 0 after the replacement"
expect_eq "$(stat -c %a "$HISTORY" 2>/dev/null)" 700 "mode of the history folder"
app_close_wm
app_start
focus_editor
keys ctrl+h
expect "a screen reader hears the bar" try_wait_for 5 step_spoken "Sheet 0, current text, 2 of 2"
keys Left
expect "and each step" try_wait_for 5 step_spoken "Sheet 0, today [0-2][0-9]:[0-5][0-9], 1 of 2"
e2e_log "heard: $(focused_name)"
shot own-replacement-browsing
keys Escape
sleep 2.5
expect_holds 0 "oops" "Escape writes nothing"
keys ctrl+h Left Return
expect_holds 0 "original note" "Enter restores the earlier text at once, after a restart"
expect_eq "$(versions 0)" 2 "the text the restore replaced is kept too"
focus_editor
type_text " and more"
expect_holds 0 "original note and more" "typing goes on from the restored text"
# Ctrl+H twice: back to the current text, nothing written.
keys ctrl+h Left Left ctrl+h
type_text "!"
expect_holds 0 "original note and more!" "Ctrl+H again returns to the current text"
app_close_wm

# (b) Another program's replacement.
fresh_notes "ours"
app_start
printf 'theirs' >"$SHEETS/.other.tmp" && mv -f "$SHEETS/.other.tmp" "$(sheet_file 0)"
sleep 1.5
focus_editor
keys ctrl+h Left
shot replaced-elsewhere-browsing
keys Return
expect_holds 0 "ours" "the text another program replaced comes back"
keys ctrl+h Left Return
expect_holds 0 "theirs" "and so does theirs, which the restore replaced"
app_close_wm

# (c) Close renumbers the sheets after the closed one: each history follows
# its sheet, and the closed sheet's comes back with it.
fresh_notes "zero" "one" "two"
app_start
click_tab 1 3 0
settle
replace_text "one changed"
expect_holds 1 "one changed" "sheet 1 changed"
click_tab 2 3 1
settle
replace_text "two changed"
expect_holds 2 "two changed" "sheet 2 changed"
click_tab 1 3 2
settle
press Close
expect_holds 1 "two changed" "after Close, the former sheet 2 is sheet 1"
keys ctrl+h Left
shot history-after-renumbering
keys Return
expect_holds 1 "two" "sheet 1 gets back the former sheet 2's earlier text"
keys ctrl+shift+t
expect_holds 2 "one changed" "Ctrl+Shift+T reopens the closed sheet as sheet 2"
keys ctrl+h Left Return
expect_holds 2 "one" "the reopened sheet's earlier text came back with it"
expect_holds 0 "zero" "sheet 0 untouched"
app_close_wm

e2e_end
