#!/usr/bin/env bash
# Every numbered sheet file comes back at start, gaps or not: the files after
# a gap move down to close it (what a Close cut short would have done), and
# the tabs follow. With Keep off, the exit clears the notes folder into the
# desktop's trash, so no sheet with text is lost for good; the help text and
# empty sheets just go.
#
#   tests/e2e/gaps_and_purge.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin gaps_and_purge "${1:?usage: gaps_and_purge.sh <pindoble-binary>}"

TRASH="$HOME/.local/share/Trash"
sheets_now() { find "$SHEETS" -maxdepth 1 -name '*.pnb' -printf '%f\n' | sort -n | tr '\n' ' '; }

# 1. Files 0 1 3 4, remembered tabs 2, shown the file 3: four tabs, 3 and 4
# renumbered to 2 and 3, the shown one followed.
mkdir -p "$SHEETS"
for n in 0 1 3 4; do printf "sheet %s" "$n" >"$SHEETS/$n.pnb"; done
ini_write keep=1 tabcount=2 tabnum=3
app_start
shot four-tabs-after-a-gap
expect_eq "$(sheets_now)" "0.pnb 1.pnb 2.pnb 3.pnb " "sheet files after the start"
expect_eq "$(cat "$SHEETS/2.pnb")" "sheet 3" "2.pnb (was 3.pnb)"
expect_eq "$(cat "$SHEETS/3.pnb")" "sheet 4" "3.pnb (was 4.pnb)"
# The shown sheet is the former 3: typing goes there.
focus_editor
type_text " and more"
press New
app_close_wm
expect_eq "$(ini_get tabcount)" 5 "tabcount after New and exit"
expect_eq "$(ini_get tabnum)" 4 "tabnum after New and exit"
expect_eq "$(cat "$SHEETS/2.pnb")" "sheet 3 and more" "2.pnb after typing into the shown sheet"
expect_eq "$(cat "$SHEETS/3.pnb")" "sheet 4" "3.pnb after New (not overwritten)"
expect_eq "$(stat -c %s "$SHEETS/4.pnb")" 0 "size of the new sheet 4"

# 2. The same gap with Keep off: the sheets are shown at start, and the exit
# puts those with text into the trash.
rm -f "$SHEETS"/*.pnb
for n in 0 1 3 4; do printf "sheet %s" "$n" >"$SHEETS/$n.pnb"; done
ini_write keep=0 tabcount=2
app_start
shot keep-off-four-tabs
app_close_wm
expect_eq "$(sheets_now)" "" "sheet files after an exit with Keep off"
for n in 0 1 2 3; do
  expect_eq "$(cat "$TRASH/files/$n.pnb" 2>/dev/null || echo '(missing)')" "sheet $((n < 2 ? n : n + 1))" \
    "trashed sheet $n"
  expect_eq "$(grep '^Path=' "$TRASH/info/$n.pnb.trashinfo" 2>/dev/null)" "Path=$SHEETS/$n.pnb" "entry of sheet $n"
done

# 3. Keep off, the help text and an empty sheet: nothing for the trash.
app_start
press New
app_close_wm
expect_eq "$(sheets_now)" "" "sheet files after the next exit with Keep off"
expect_eq "$(ls "$TRASH/files" | wc -l)" 4 "files in the trash (no help text, no empty sheet)"

e2e_end
