#!/usr/bin/env bash
# Another program changes the shown sheet's file, once by a rename over it (as
# editors and sync tools save) and once by rewriting it in place (as a shell's
# ">" does). With nothing typed here the editor takes the new text; with typing
# on both sides both texts stay: ours in the sheet, theirs as a new last sheet.
#
#   tests/e2e/changed_elsewhere.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin changed_elsewhere "${1:?usage: changed_elsewhere.sh <pindoble-binary>}"

crlf() { printf '%s' "${1//$'\n'/$'\r\n'}"; }
holds() { [ -f "$(sheet_file "$1")" ] && [ "$(od -An -c "$(sheet_file "$1")")" == "$(crlf "$2" | od -An -c)" ]; }
expect_holds() {
  if holds "$1" "$2"; then e2e_log "ok: $3"; else e2e_check_failed "$3: $(sheet_file "$1") holds [$(file_bytes "$(sheet_file "$1")")]"; fi
}

# The other program's two ways of writing sheet 0.
write_rename() { printf '%s' "$1" >"$SHEETS/.other-program.tmp" && mv -f "$SHEETS/.other-program.tmp" "$(sheet_file 0)"; }
write_in_place() { printf '%s' "$1" >"$(sheet_file 0)"; }

for how in rename in_place; do
  rm -rf "$SHEETS"
  mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
  ini_write keep=1 tabcount=1 tabnum=0
  printf 'ours' >"$(sheet_file 0)"
  app_start

  # Nothing typed here: the editor takes their text, and typing goes on from it.
  "write_$how" "EDITED ELSEWHERE"
  sleep 1
  focus_editor
  type_text " then typed"
  sleep 2.5
  expect_holds 0 "EDITED ELSEWHERE then typed" "$how, unedited here: the editor took the other program's text"

  # Typed here and not stored yet when the other program writes.
  xdotool type --delay 20 -- " mine"
  "write_$how" "THEIRS"
  sleep 2.5
  shot "$how-both-sides"
  expect_holds 0 "EDITED ELSEWHERE then typed mine" "$how, edited on both sides: sheet 0 keeps our text"
  expect_holds 1 "THEIRS" "$how, edited on both sides: the other program's text is sheet 1"
  press Exit
  app_wait_exit
  expect_eq "$(ini_get tabcount)" 2 "$how: tabcount, sheet 1 has its tab"
done

e2e_end
