#!/usr/bin/env bash
# Makes the README screenshots from the real program under Xvfb with openbox,
# driven with xdotool as a user would, in private folders:
#   default.png    the window at first start
#   tabs.png       after New was pressed until the tabs wrap into two rows
#   title-off.png  after the Title switch was clicked: no frame, raised edge
#   dark.png       a note under a dark colour scheme (KDE's Breeze Dark), On top on
#   find.png       Ctrl+F: the find field in the bar's place, a match in another sheet
#
#   tests/e2e/make_screenshots.sh <pindoble-binary> <out-dir>
#   e.g. tests/e2e/make_screenshots.sh build/src/pindoble docs/screenshots
#
# At the end the program is closed and its control.ini is checked, so a click
# that missed its button makes the script fail instead of leaving a wrong
# picture. Needs: Xvfb, openbox, xdotool, wmctrl, xprop and xwininfo
# (x11-utils), ImageMagick (import, convert).
source "$(dirname "$0")/lib.sh"

APP_BIN=$(realpath "${1:?usage: make_screenshots.sh <pindoble-binary> <out-dir>}")
out=${2:?usage: make_screenshots.sh <pindoble-binary> <out-dir>}
[ -x "$APP_BIN" ] || { echo "not an executable: $APP_BIN" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

new_presses=14          # 15 tabs: two rows at the default width of 320
client_size=(320 200)   # the default width, a little taller to show the text
margin=12               # around the window in each picture
backdrop='#5d7fa3'      # what the margin shows

e2e_private_env
e2e_start_x
# Started with nothing of the caller's environment, so that the caller's
# desktop settings cannot change the pictures.
app_start in_session

# Takes the whole screen and keeps the window with its frame, plus a margin.
shoot() {
  local name=$1 png
  settle 1
  outer_geometry
  png=$(grab_screen)
  convert "$png" -crop "${OW}x${OH}+${OX}+${OY}" +repage \
    -bordercolor "$backdrop" -border "$margin" -strip "$out/$name"
  echo "wrote $out/$name (${OW}x${OH} window)"
}

# --- 1: the window at first start ---------------------------------------
shoot default.png

# --- 2: many sheets: tabs wrap into two rows ----------------------------
xdotool windowsize "$WID" "${client_size[@]}"
settle 1
client_geometry
w=$CW h=$CH
[ "${w}x${h}" = "${client_size[0]}x${client_size[1]}" ] ||
  e2e_fail "window is ${w}x${h}, not ${client_size[0]}x${client_size[1]}"

# The button bar lies along the bottom; its buttons and switches reach from 4
# pixels below its top to 4 above its bottom, so 10 pixels above the window's
# bottom edge hits them at any window font size the defaults give.
bar_y=$((h - 10))
# Three switches of width W ("On top " in the window font, about 32 pixels)
# sit at 6, W + 8 and 2W + 10; the buttons share the rest in sevenths, New
# first, at bar width - 7 x share - 4. Aim at the middle of New for W = 32;
# the check of control.ini at the end tells whether every press landed.
switch_w=32
share=$(((w - 3 * switch_w - 17) / 7))
new_x=$((w - 7 * share - 4 + share / 2))
title_x=$((6 + switch_w + 2 + switch_w / 2))

for _ in $(seq "$new_presses"); do
  click "$new_x" "$bar_y"
done
settle 1
# A note on the newest sheet: click into the editor (below the two tab rows)
# and type.
click $((w / 2)) $((h / 2 + 20))
type_text "Call Anna back about Friday
Buy milk, bread, coffee
Room 2.14, code 4711"
shoot tabs.png

# --- 3: Title off: no frame, the raised edge to drag by -------------------
click "$title_x" "$bar_y"
frame_gone() { [ "$(xprop -id "$WID" _NET_FRAME_EXTENTS)" = '_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0' ]; }
wait_for "$E2E_WAIT" "the frame to go" frame_gone
shoot title-off.png

# --- close and check that every press landed -----------------------------
app_close_wm
[ "$APP_STATUS" -eq 0 ] || e2e_fail "pindoble exited with status $APP_STATUS"
tabcount=$(ini_get tabcount)
title=$(ini_get title)
[ "$tabcount" = $((new_presses + 1)) ] ||
  e2e_fail "expected $((new_presses + 1)) tabs, control.ini says tabcount=$tabcount (a New click missed)"
[ "$title" = 0 ] || e2e_fail "control.ini says title=$title: the Title click missed"

# --- 4: a dark colour scheme, as KDE keeps it, with a note and On top on ---
rm -f "$INI" "$SHEETS"/*.pnb
ini_write keep=0 width=320 height=200
cat >"$XDG_CONFIG_HOME/kdeglobals" <<'KDE'
[General]
ColorScheme=BreezeDark
[Colors:Window]
BackgroundNormal=32,35,38
ForegroundNormal=252,252,252
[Colors:View]
BackgroundNormal=20,22,24
ForegroundNormal=252,252,252
[Colors:Button]
BackgroundNormal=41,44,48
ForegroundNormal=252,252,252
[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252
KDE
app_start in_session env XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
client_geometry
xdotool key --delay 30 ctrl+a BackSpace
type_text "Dark theme, readable text
Call Anna back about Friday"
click $((6 + switch_w / 2)) $((CH - 10))
shoot dark.png
app_close_wm
[ "$(ini_get ontop)" = 1 ] || e2e_fail "control.ini says ontop=$(ini_get ontop): the On top click missed"
[ "$(ini_get fontcolor)" = clBlack ] || e2e_fail "control.ini says fontcolor=$(ini_get fontcolor), not the stored clBlack"

# --- 5: Ctrl+F finds a note on another sheet ------------------------------
rm -f "$INI" "$SHEETS"/*.pnb "$XDG_CONFIG_HOME/kdeglobals"
printf 'Shopping\r\nBuy milk, bread, coffee' >"$(sheet_file 0)"
printf 'Call Anna back about Friday' >"$(sheet_file 1)"
printf 'Thursday 9:30\r\nDentist, Dr. Weber\r\nBring the X-rays' >"$(sheet_file 2)"
printf 'Room 2.14, code 4711' >"$(sheet_file 3)"
ini_write keep=1 tabcount=4 tabnum=0 width=320 height=200
app_start in_session
xdotool key --delay 60 ctrl+f
xdotool type --delay 60 dentist
shoot find.png
xdotool key --delay 60 Escape
app_close_wm
[ "$(ini_get tabnum)" = 2 ] || e2e_fail "control.ini says tabnum=$(ini_get tabnum): find did not reach sheet 2"
echo "done: $out/default.png $out/tabs.png $out/title-off.png $out/dark.png $out/find.png"
