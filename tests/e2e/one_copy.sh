#!/usr/bin/env bash
# One copy per notes folder: a second start opens no window and touches no
# file, but brings the running window to the front (un-minimised, raised,
# active) and ends with status 0; with --toggle it hides a shown window and
# brings back a hidden or minimised one; a running copy on another display or one
# that does not answer is reported in a box; a start after kill -9 of the
# running copy starts normally and clears away the temporary files its
# stores left, which a second start leaves alone.
#
#   tests/e2e/one_copy.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin one_copy "${1:?usage: one_copy.sh <pindoble-binary>}"

# Every file of the notes and settings folders with its inode, size and
# modification time: a file written or replaced shows here.
folder_stamps() { find "$SHEETS" "$XDG_CONFIG_HOME" -printf '%P %i %s %T@\n' 2>/dev/null | sort; }

# second_start: runs a second copy to its end (bounded); sets SECOND_STATUS.
second_start() {
  SECOND_STATUS=0
  timeout 20 "$APP_BIN" >>"$e2e_scratch/second.log" 2>&1 || SECOND_STATUS=$?
}

visible_windows() { xdotool search --onlyvisible --name '^Pindoble' 2>/dev/null | wc -l; }
active_window() { xdotool getactivewindow 2>/dev/null || echo none; }
top_of_stack() { xprop -root _NET_CLIENT_LIST_STACKING | awk '{print $NF}'; }
hidden() { wm_state_has _NET_WM_STATE_HIDDEN; }
window_active() { [ "$(active_window)" == "$WID" ]; }

app_start
replace_text "kept by the first copy"
# The typed text reaches its file within two seconds; the stamps below must
# not catch that store.
wait_for "$E2E_WAIT" "the typed text to be stored" test -s "$SHEETS/0.pnb"
sleep 0.5
sheet0=$(sheet_file 0)

# Stores of the running copy, halfway: only a start that holds the lock may
# clear such files away, so the second starts below leave them.
mkdir -p "$XDG_CONFIG_HOME/pindoble"
printf 'half' >"$SHEETS/.0.pnb.Ab12Cd34.tmp"
printf 'half' >"$XDG_CONFIG_HOME/pindoble/.control.ini.Ab12Cd34.tmp"

# 1. Minimised: the second start brings it back and makes it active.
xdotool windowminimize "$WID"
wait_for "$E2E_WAIT" "the window to be minimised" hidden
before=$(folder_stamps)
second_start
expect_eq "$SECOND_STATUS" 0 "status of a second start while minimised"
try_wait_for "$E2E_WAIT" window_active || true
expect "window un-minimised by the second start" bash -c "! xprop -id $WID _NET_WM_STATE | grep -q HIDDEN"
expect_eq "$(active_window)" "$WID" "active window after the second start"
expect_eq "$(visible_windows)" 1 "Pindoble windows after the second start"
expect "first copy still running" app_running
expect_eq "$(folder_stamps)" "$before" "notes and settings files after the second start"
shot after-second-start-from-minimised

# 2. Covered by another window that has the focus: raised above it.
xmessage -geometry 600x400+0+0 "another program" &
other_pid=$!
wait_for "$E2E_WAIT" "the other window to be active" bash -c '[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == xmessage ]'
settle
shot covered-by-another-window
second_start
expect_eq "$SECOND_STATUS" 0 "status of a second start while covered"
try_wait_for "$E2E_WAIT" window_active || true
expect_eq "$(active_window)" "$WID" "active window after the second start over another window"
expect_eq "$(printf '%d' "$(top_of_stack)")" "$WID" "Pindoble on top of the stacking order"
shot raised-over-another-window
kill "$other_pid" 2>/dev/null || true
wait "$other_pid" 2>/dev/null || true

# 3. pindoble --toggle: the shown window is hidden with nothing written, and
# the next toggle shows it again where it was, active.
toggle() {
  SECOND_STATUS=0
  timeout 20 "$APP_BIN" --toggle >>"$e2e_scratch/second.log" 2>&1 || SECOND_STATUS=$?
}
viewable() { xwininfo -id "$WID" 2>/dev/null | grep -q IsViewable; }
outer_geometry
place="$OX,$OY"
before=$(folder_stamps)
toggle
expect_eq "$SECOND_STATUS" 0 "status of a toggle while shown"
try_wait_for "$E2E_WAIT" eval '! viewable' || e2e_check_failed "the toggle did not hide the window"
expect "first copy still running after the toggle hid it" app_running
shot hidden-by-toggle 0 0 "$SCREEN_W" "$SCREEN_H"
toggle
expect_eq "$SECOND_STATUS" 0 "status of a toggle while hidden"
try_wait_for "$E2E_WAIT" viewable || e2e_check_failed "the toggle did not show the window again"
try_wait_for "$E2E_WAIT" window_active || true
expect_eq "$(active_window)" "$WID" "active window after the toggle showed it"
settle
outer_geometry
expect_eq "$OX,$OY" "$place" "place after hiding and showing"
expect_eq "$(folder_stamps)" "$before" "notes and settings files after hiding and showing"
xdotool windowminimize "$WID"
wait_for "$E2E_WAIT" "the window to be minimised" hidden
toggle
try_wait_for "$E2E_WAIT" window_active || true
expect "a toggle un-minimises the window" bash -c "! xprop -id $WID _NET_WM_STATE | grep -q HIDDEN"
expect_eq "$(active_window)" "$WID" "active window after a toggle while minimised"

# Nothing typed in the first copy was lost.
focus_editor
type_text " and more"
app_close_wm
expect_eq "$(cat "$sheet0")" "kept by the first copy and more" "0.pnb after the first copy's exit"

app_start

# 4. A start on another display: the running copy's window cannot come
# there, so the box says where it is.
: >"$e2e_scratch/display2"
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$e2e_scratch/display2" >"$e2e_scratch/xvfb2.log" 2>&1 &
xvfb2_pid=$!
wait_for "$E2E_WAIT" "the second X server" test -s "$e2e_scratch/display2"
other_display=":$(head -n1 "$e2e_scratch/display2")"
before=$(folder_stamps)
DISPLAY=$other_display timeout 30 "$APP_BIN" >>"$e2e_scratch/second.log" 2>&1 &
second_pid=$!
wait_for 15 "the already-running box on $other_display" \
  bash -c "DISPLAY=$other_display xdotool search --onlyvisible --name '^pindoble\$' >/dev/null"
DISPLAY=$other_display import -window root "$E2E_SHOTS/already-running-other-display.png"
e2e_log "screenshot: $E2E_SHOTS/already-running-other-display.png"
box=$(DISPLAY=$other_display xdotool search --onlyvisible --name '^pindoble$' | head -n1)
# No window manager there: the box is given the focus by hand.
DISPLAY=$other_display xdotool windowfocus --sync "$box" key Return
status=0
wait "$second_pid" || status=$?
expect_eq "$status" 1 "status of a second start on another display"
expect_eq "$(folder_stamps)" "$before" "notes and settings files after the start on another display"
expect "first copy still running" app_running
expect "first copy's window still on its display" window_mapped
kill "$xvfb2_pid" 2>/dev/null || true
wait "$xvfb2_pid" 2>/dev/null || true

# 5. A running copy that does not answer: the second start says so and ends.
kill -STOP "$APP_PID"
before=$(folder_stamps)
timeout 30 "$APP_BIN" >>"$e2e_scratch/second.log" 2>&1 &
second_pid=$!
wait_for 15 "the already-running box" bash -c "xdotool search --onlyvisible --name '^pindoble\$' >/dev/null"
shot already-running-box 0 0 "$SCREEN_W" "$SCREEN_H"
box=$(xdotool search --onlyvisible --name '^pindoble$' | head -n1)
xdotool windowactivate --sync "$box" key Return
status=0
wait "$second_pid" || status=$?
expect_eq "$status" 1 "status of a second start that found no answer"
expect_eq "$(folder_stamps)" "$before" "notes and settings files after the unanswered start"
kill -CONT "$APP_PID"

# 6. kill -9: the lock dies with its process, the next start is normal,
# takes over the socket it left behind and clears away what the killed
# copy's stores left (other hidden files stay).
focus_editor
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
printf 'half' >"$SHEETS/.1.pnb.Zz98Yy76.tmp"
printf 'half' >"$XDG_CONFIG_HOME/pindoble/.control.ini.Zz98Yy76.tmp"
printf 'mine' >"$SHEETS/.notes.tmp"
app_start
expect_eq "$(visible_windows)" 1 "Pindoble windows after a start that follows kill -9"
expect_eq "$(cd "$e2e_scratch" && find state config -name '.*.tmp' | sort | tr '\n' ' ')" "state/pindoble/.notes.tmp " \
  "temporary files after a start that follows kill -9"
xdotool windowminimize "$WID"
wait_for "$E2E_WAIT" "the window to be minimised" hidden
second_start
expect_eq "$SECOND_STATUS" 0 "status of a second start after kill -9 and a new start"
try_wait_for "$E2E_WAIT" window_active || true
expect_eq "$(active_window)" "$WID" "active window after kill -9, a start and a second start"
app_close_wm
expect_eq "$APP_STATUS" 0 "exit status of the copy started after kill -9"

e2e_end
