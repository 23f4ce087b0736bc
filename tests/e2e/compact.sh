#!/usr/bin/env bash
# The compact window: the title lettering, Title off (no frame, the raised
# edge, the same outer rectangle), dragging the window by its edge, Title on
# again, On top, and "+" three times (a taller bar, short captions in the
# 320-pixel window). Every step is checked on the screen or in the window's
# properties, and the exit writes what the steps changed.
#
#   tests/e2e/compact.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin compact "${1:?usage: compact.sh <pindoble-binary>}"

lum() { echo $(($1 + $2 + $3)); }

# lettering_at <label>: checks that "Darozorod" is lettered over the title
# bar from Left + 32: its black shadow copy (1 pixel right of and below each
# letter) is the first black on the title bar right of the window icon, and
# there is a word's worth of it. Keeps a picture of the title bar.
lettering_at() {
  local label=$1 png found first count
  settle 0.5
  outer_geometry
  png=$(grab_screen)
  found=$(pixels "$png" "$((OX + 22))" "$OY" "$((OW - 22 - 64))" "$FT" |
    awk '($3 + $4 + $5) < 90 { n++; if (first == "" || $1 < first) first = $1 } END { print (first == "" ? -1 : first + 22), n + 0 }')
  read -r first count <<<"$found"
  convert "$png" -crop "${OW}x$((FT + 4))+${OX}+${OY}" +repage -scale 300% "$E2E_SHOTS/lettering-$label.png"
  e2e_log "screenshot: $E2E_SHOTS/lettering-$label.png"
  if [ "$first" -ge 33 ] && [ "$first" -le 35 ] && [ "$count" -ge 20 ]; then
    e2e_log "ok: lettering $label: shadow from Left + $first, $count black pixels"
  else
    e2e_check_failed "lettering $label: expected the word's shadow from Left + 33, found the first black at Left + $first ($count black pixels)"
  fi
}

note=$'A note that must survive\nevery switch'

app_start
replace_text "$note"
outer_geometry
read -r ox0 oy0 ow0 oh0 <<<"$OX $OY $OW $OH"
expect "framed window at start" [ "$FT" -gt 0 ]
shot title-on
lettering_at after-start

# Keep flipped twice: two layout passes, each ending with a lettering.
flip Keep
flip Keep
lettering_at after-keep-twice

# --- Title off: the frame goes, the outer rectangle stays -------------------
flip Title
try_wait_for "$E2E_WAIT" frameless || e2e_check_failed "the frame did not go after Title off"
settle
outer_geometry
expect_eq "$OX,$OY ${OW}x$OH" "$ox0,$oy0 ${ow0}x$oh0" "Title off: outer rectangle unchanged"
expect_eq "${CW}x$CH" "${ow0}x$oh0" "Title off: the client area is the whole window"
hints=$(xprop -id "$WID" _MOTIF_WM_HINTS)
expect "Title off: _MOTIF_WM_HINTS asks for no decorations ($hints)" \
  bash -c '[[ $1 =~ =\ *0x[0-9a-f]*[2367abef],\ *0x[0-9a-f]+,\ *0x0, ]]' _ "$hints"
shot title-off

# The raised 2-pixel edge: light on the top and left, dark on the bottom and
# right, against the face of the bar.
bar_locate
expect_eq "$BAR_X" 2 "Title off: the bar lies inside the edge"
png=$(grab_screen)
px() { pixels "$png" "$((CX + $1))" "$((CY + $2))" 1 1 | awk '{print $3 + $4 + $5}'; }
face=$(px "$((BAR_X + 3))" "$BAR_Y")
mid_x=$((CW / 2)) mid_y=$((CH / 2))
edge_ok=yes
for p in "$mid_x 0" "$mid_x 1" "0 $mid_y" "1 $mid_y"; do
  v=$(px $p)
  [ "$v" -gt "$face" ] || { edge_ok=no; e2e_log "edge pixel ($p) is not lighter than the face: $v <= $face"; }
done
for p in "$mid_x $((CH - 1))" "$mid_x $((CH - 2))" "$((CW - 1)) $mid_y" "$((CW - 2)) $mid_y"; do
  v=$(px $p)
  [ "$v" -lt "$face" ] || { edge_ok=no; e2e_log "edge pixel ($p) is not darker than the face: $v >= $face"; }
done
expect_eq "$edge_ok" yes "Title off: a raised 2-pixel edge on all four sides"

# --- drag the window by its top edge -----------------------------------------
client_geometry
start_x=$((CX + CW / 2)) start_y=$((CY + 1))
dx=-230 dy=150
xdotool mousemove "$start_x" "$start_y"
settle 0.2
xdotool mousedown 1
settle 0.2
# Small steps, then a jump far ahead of the window.
for step in 1 2 3; do
  xdotool mousemove "$((start_x + dx * step / 10))" "$((start_y + dy * step / 10))"
  sleep 0.1
done
xdotool mousemove "$((start_x + dx))" "$((start_y + dy))"
settle 0.5
xdotool mouseup 1
settle
outer_geometry
expect_eq "$OX,$OY ${OW}x$OH" "$((ox0 + dx)),$((oy0 + dy)) ${ow0}x$oh0" "the window followed the drag of its edge"
read -r ox1 oy1 <<<"$OX $OY"
shot dragged
# A move without a button held moves nothing.
xdotool mousemove "$((CX + CW / 2))" "$((CY + 1))"
sleep 0.1
xdotool mousemove "$((CX + CW / 2 + 40))" "$((CY + 30))"
settle
outer_geometry
expect_eq "$OX,$OY" "$ox1,$oy1" "no move without the left button"

# --- Title on again: the frame is back around the same rectangle -------------
flip Title
try_wait_for "$E2E_WAIT" eval '! frameless' || e2e_check_failed "the frame did not come back after Title on"
settle
outer_geometry
expect_eq "$OX,$OY ${OW}x$OH" "$ox1,$oy1 ${ow0}x$oh0" "Title on again: outer rectangle unchanged"
expect_eq "${CW}x$CH" "320x160" "Title on again: the client area is back to its size"
shot title-on-again
lettering_at after-title-on

# --- On top --------------------------------------------------------------
flip "On top"
try_wait_for "$E2E_WAIT" wm_state_has _NET_WM_STATE_ABOVE || e2e_check_failed "On top: _NET_WM_STATE_ABOVE not set"
expect_eq "$(xprop -id "$WID" _NET_WM_STATE | grep -c _NET_WM_STATE_ABOVE)" 1 "On top: the window is kept above"
flip "On top"
try_wait_for "$E2E_WAIT" eval '! wm_state_has _NET_WM_STATE_ABOVE' || e2e_check_failed "On top off: _NET_WM_STATE_ABOVE still set"
flip "On top"
try_wait_for "$E2E_WAIT" wm_state_has _NET_WM_STATE_ABOVE || e2e_check_failed "On top again: _NET_WM_STATE_ABOVE not set"
outer_geometry
expect_eq "$OX,$OY ${OW}x$OH" "$ox1,$oy1 ${ow0}x$oh0" "On top: outer rectangle unchanged"

# --- "+" three times: the bar grows, the captions turn short ------------------
bar_locate
sw0=$SW ink0=$(caption_ink "${BUTTON[Close]}")
expect "full caption on Close before + (ink $ink0 px)" [ "$((ink0 * 10))" -gt "$(((CTRL_H - 4) * 15))" ]
shot before-plus
heights="$CTRL_H"
for _ in 1 2 3; do
  press +
  settle
  bar_locate
  heights="$heights $CTRL_H"
done
e2e_log "control heights from 7 to 10 points: $heights; switch width $sw0 -> $SW"
expect "the bar's controls grew with each + ($heights)" \
  bash -c 'set -- $1; [ "$2" -ge "$1" ] && [ "$3" -ge "$2" ] && [ "$4" -ge "$3" ] && [ "$4" -ge $(($1 + 3)) ]' _ "$heights"
expect "the switches grew wider ($sw0 -> $SW)" [ "$SW" -gt "$sw0" ]
ink1=$(caption_ink "${BUTTON[Close]}")
expect "short caption on Close after + (ink $ink1 px, text height $((CTRL_H - 4)))" \
  [ "$((ink1 * 10))" -lt "$(((CTRL_H - 4) * 12))" ]
client_geometry
expect_eq "${CW}x$CH" "320x160" "+ leaves the window's size"
shot after-plus-three
lettering_at after-plus-three

# --- exit: what the steps changed is stored ------------------------------------
outer_geometry
press Exit
app_wait_exit
expect_eq "$APP_STATUS" 0 "exit status"
expect_eq "$(ini_get ontop),$(ini_get title),$(ini_get keep)" "1,1,1" "ontop,title,keep"
expect_eq "$(ini_get font),$(ini_get fontsize)" "10,10" "font,fontsize after three +"
expect_eq "$(ini_get left),$(ini_get top),$(ini_get width),$(ini_get height)" "$OX,$OY,320,160" "left,top,width,height"
expect_eq "$(tr -d '\r' <"$(sheet_file 0)")" "$note" "the editor's text survived every switch"

# --- a start with Title off stored: frameless at once, the edge to drag --------
ini_write fontname=arial fontsize=7 fontcolor=clBlack fontstyle=0 ontop=0 title=0 keep=1 \
  width=300 height=150 left=200 top=150 font=7 tabcount=1 tabnum=0
app_start
outer_geometry
expect_eq "$OX,$OY ${OW}x$OH ${FL}${FR}${FT}${FB}" "200,150 300x150 0000" "Title off at start: frameless window at the stored place and size"
bar_locate
expect_eq "$BAR_X" 2 "Title off at start: the bar lies inside the edge"
shot title-off-at-start
app_close_wm
expect_eq "$(ini_get title),$(ini_get width),$(ini_get height)" "0,300,150" "title,width,height after a frameless run"

e2e_end
