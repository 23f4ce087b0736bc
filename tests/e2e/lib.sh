# Shared helpers for the end-to-end scenarios: a private X session (Xvfb with
# openbox), private home and XDG folders, the program started and driven with
# xdotool as a user would, screenshots kept as artefacts, and checks.
#
# Source it from a scenario script:
#   source "$(dirname "$0")/lib.sh"
#   e2e_begin <scenario-name> <pindoble-binary>
# Scripts that are not scenarios call e2e_private_env (and e2e_start_x for
# the X session) instead, and keep no screenshots.
#
# Screenshots go to $E2E_ARTEFACTS/<scenario-name>/ (default: a folder
# "e2e-artefacts" in the current directory) and are kept after the run.
# Everything else lives in one scratch folder that is removed at the end.
# Needs: Xvfb, openbox, xdotool, wmctrl, xprop, xwininfo and xmessage (x11-utils),
# ImageMagick (import, convert).

set -euo pipefail

E2E_SCREEN=${E2E_SCREEN:-1024x768x24}
E2E_WAIT=${E2E_WAIT:-10}   # seconds for anything to happen; generous on purpose

e2e_scratch=""
e2e_xvfb_pid=""
e2e_wm_pid=""
APP_PID=""
WID=""
e2e_failures=0

e2e_log() { printf '%s\n' "$*" >&2; }

e2e_cleanup() {
  local pid
  [ -z "$e2e_bus_pid" ] || kill "$e2e_bus_pid" 2>/dev/null || true
  [ -z "$e2e_wm_pid" ] || kill -- "-$e2e_wm_pid" 2>/dev/null || true
  for pid in "$APP_PID" "$e2e_wm_pid" "$e2e_xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  [ -n "$e2e_scratch" ] && rm -rf "$e2e_scratch"
  return 0
}

# A session bus of the scenario's own, through which the accessibility bus
# and its registry start on demand; the program joins it.
e2e_bus_pid=""
e2e_session_bus() {
  e2e_need dbus-daemon dbus
  dbus-daemon --session --nofork --print-address=3 3>"$e2e_scratch/bus" >"$e2e_scratch/dbus.log" 2>&1 &
  e2e_bus_pid=$!
  wait_for "$E2E_WAIT" "the session bus" test -s "$e2e_scratch/bus"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$e2e_scratch/bus")
  export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
}

# Stops the scenario at once: shows the logs and, while the screen is there,
# keeps a picture of it.
e2e_fail() {
  e2e_log "FAIL: $*"
  if [ -n "${E2E_SHOTS:-}" ] && [ -n "$e2e_xvfb_pid" ] && kill -0 "$e2e_xvfb_pid" 2>/dev/null; then
    import -display "$DISPLAY" -window root "$E2E_SHOTS/failure.png" 2>/dev/null &&
      e2e_log "screen at failure: $E2E_SHOTS/failure.png"
  fi
  local log
  for log in "$e2e_scratch"/*.log; do
    [ -s "$log" ] && { e2e_log "--- $(basename "$log")"; tail -n 20 "$log" >&2; }
  done
  # What the X server holds and what the processes were doing, for a
  # failure that a busy machine alone brings.
  if [ -n "$e2e_xvfb_pid" ] && kill -0 "$e2e_xvfb_pid" 2>/dev/null; then
    e2e_log "--- named windows"
    xwininfo -root -tree 2>/dev/null | grep '"' | head -n 15 >&2
  fi
  e2e_log "--- processes (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  local pids
  pids=$(printf '%s\n' "$APP_PID" "$e2e_wm_pid" "$e2e_xvfb_pid" | grep . | paste -sd,)
  [ -z "$pids" ] || ps -o pid,stat,etime,time,wchan:22,args -p "$pids" 2>/dev/null | cut -c1-150 >&2
  exit 1
}

# A check that lets the scenario go on, so that one run reports every step
# that misbehaves; e2e_end fails the scenario if any check failed.
e2e_check_failed() {
  e2e_failures=$((e2e_failures + 1))
  e2e_log "CHECK FAILED: $*"
}

# expect_eq <actual> <expected> <what>
expect_eq() {
  if [ "$1" == "$2" ]; then
    e2e_log "ok: $3 = $2"
  else
    e2e_check_failed "$3: expected '$2', got '$1'"
  fi
}

# expect <what> <command...>: the command must succeed.
expect() {
  local what=$1
  shift
  if "$@"; then e2e_log "ok: $what"; else e2e_check_failed "$what"; fi
}

e2e_end() {
  if [ "$e2e_failures" -gt 0 ]; then
    e2e_log "$E2E_NAME: $e2e_failures check(s) failed; screenshots in $E2E_SHOTS"
    local log
    for log in "$e2e_scratch"/*.log; do
      [ -s "$log" ] && { e2e_log "--- $(basename "$log")"; tail -n 20 "$log" >&2; }
    done
    exit 1
  fi
  e2e_log "$E2E_NAME: passed; screenshots in $E2E_SHOTS"
  exit 0
}

# wait_for <seconds> <what> <command...>: polls until the command succeeds.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 10))
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "timed out after ${seconds}s waiting for $what"
    sleep 0.1
  done
}

# Like wait_for, but returns 1 instead of failing the scenario.
try_wait_for() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# e2e_begin <name> <binary>: private folders, Xvfb, openbox.
e2e_begin() {
  E2E_NAME=$1
  APP_BIN=$(realpath "$2")
  [ -x "$APP_BIN" ] || { echo "not an executable: $2" >&2; exit 2; }
  E2E_SHOTS=${E2E_ARTEFACTS:-$PWD/e2e-artefacts}/$E2E_NAME
  mkdir -p "$E2E_SHOTS"
  rm -f "$E2E_SHOTS"/*.png

  e2e_private_env
  e2e_start_x
}

# e2e_private_env: the scratch folder (removed at exit) and private home and
# XDG folders in it, exported; sets INI and SHEETS. For scripts that are not
# scenarios, with e2e_start_x when they need the X session.
e2e_private_env() {
  e2e_scratch=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-e2e.XXXXXX")
  trap e2e_cleanup EXIT
  mkdir -p "$e2e_scratch"/{home,config,state,cache,tmp,runtime}
  chmod 700 "$e2e_scratch/runtime"

  # Nothing of the caller's desktop may leak in (its display, its bus, its
  # theme); everything points into the scratch folder. DISPLAY comes back
  # with the scenario's own X server.
  unset DISPLAY SESSION_MANAGER WAYLAND_DISPLAY XAUTHORITY \
    QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
    QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_ACCESSIBILITY \
    QT_LINUX_ACCESSIBILITY_ALWAYS_ON AT_SPI_BUS_ADDRESS XDG_DATA_HOME \
    XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP XDG_SESSION_TYPE DESKTOP_SESSION \
    GTK_MODULES GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
  export HOME="$e2e_scratch/home" XDG_CONFIG_HOME="$e2e_scratch/config" \
    XDG_STATE_HOME="$e2e_scratch/state" XDG_CACHE_HOME="$e2e_scratch/cache" \
    XDG_RUNTIME_DIR="$e2e_scratch/runtime" TMPDIR="$e2e_scratch/tmp" \
    QT_QPA_PLATFORM=xcb LANG=C.UTF-8 LC_ALL=C.UTF-8
  # No session bus unless the scenario starts its own (e2e_session_bus): an
  # address that leads nowhere, so that neither the caller's bus is reached
  # nor one autolaunched through dbus-launch (dbus-x11), which would write
  # into HOME and outlive the scenario.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_scratch/no-session-bus"
  INI="$XDG_CONFIG_HOME/pindoble/control.ini"
  SHEETS="$XDG_STATE_HOME/pindoble"
}

# e2e_need <command> <Debian package>: skips the scenario (exit 77, which
# CTest shows as skipped) when a program it cannot run without is not
# installed; one that is installed but fails to start fails the scenario.
e2e_need() {
  command -v "$1" >/dev/null 2>&1 && return 0
  e2e_log "SKIP: $1 is not installed (Debian package $2; scripts/install-deps.sh installs it)"
  exit 77
}

# Starts Xvfb on a free display and openbox on it.
e2e_start_x() {
  e2e_need Xvfb xvfb
  : >"$e2e_scratch/display"
  Xvfb -displayfd 3 -screen 0 "$E2E_SCREEN" -nolisten tcp -noreset \
    3>"$e2e_scratch/display" >"$e2e_scratch/xvfb.log" 2>&1 &
  e2e_xvfb_pid=$!
  wait_for "$E2E_WAIT" "Xvfb to report its display" test -s "$e2e_scratch/display"
  export DISPLAY=":$(head -n1 "$e2e_scratch/display")"
  read -r SCREEN_W SCREEN_H < <(xwininfo -root | awk '/^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF} END {print w, h}')
  e2e_start_wm openbox
}

# e2e_start_wm <manager>: starts a window manager (openbox, fluxbox,
# kwin_x11, xfwm4, metacity, icewm, i3, marco with its compositor, picom:
# openbox with picom compositing) in its own process group and waits
# until it manages the screen.
e2e_start_wm() {
  local wm=$1 cmd
  case $wm in
    kwin_x11) e2e_need kwin_x11 kwin-x11 ;;
    i3) e2e_need i3 i3-wm ;;
    *) e2e_need "$wm" "$wm" ;;
  esac
  case $wm in
    kwin_x11) cmd=(dbus-run-session -- kwin_x11 --replace) ;;
    metacity) cmd=(dbus-run-session -- metacity --replace) ;;
    xfwm4) cmd=(dbus-run-session -- xfwm4 --replace --compositor=off) ;;
    # Managers that composite: MATE's, and openbox beside picom.
    marco) cmd=(dbus-run-session -- marco --replace --composite) ;;
    picom) cmd=(sh -c 'openbox & exec picom --backend xrender --config /dev/null') ;;
    i3)
      # A config of its own (no bar), so neither the user's nor the wizard.
      printf '%s\n' '# i3 config file (v4)' 'font pango:DejaVu Sans 8' >"$e2e_scratch/i3.config"
      cmd=(i3 -c "$e2e_scratch/i3.config")
      ;;
    *) cmd=("$wm") ;;
  esac
  # setsid: a manager started through dbus-run-session ends with its bus.
  setsid "${cmd[@]}" >"$e2e_scratch/$wm.log" 2>&1 &
  e2e_wm_pid=$!
  E2E_WM=$wm
  wait_for "$((E2E_WAIT * 3))" "$wm to manage the screen" wmctrl -m
}

# Stops the window manager that e2e_start_wm started, and its children.
e2e_stop_wm() {
  [ -n "$e2e_wm_pid" ] || return 0
  kill -- "-$e2e_wm_pid" 2>/dev/null || kill "$e2e_wm_pid" 2>/dev/null || true
  wait "$e2e_wm_pid" 2>/dev/null || true
  e2e_wm_pid=""
  try_wait_for "$E2E_WAIT" eval '! wmctrl -m' || true
}

xvfb_pid() { echo "$e2e_xvfb_pid"; }
# Forgets the X server after a scenario has killed it on purpose.
forget_x() { wait "$e2e_xvfb_pid" 2>/dev/null || true; e2e_xvfb_pid=""; }

sheet_file() { echo "$SHEETS/$1.pnb"; }

# ini_get <key>: the value of a key of section [pindoble], without the CR.
ini_get() {
  [ -f "$INI" ] || return 0
  awk -v key="$1" '
    { sub(/\r$/, "") }
    /^\[/ { insec = (tolower($0) == "[pindoble]"); next }
    insec && index($0, "=") { k = substr($0, 1, index($0, "=") - 1)
      if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit } }' "$INI"
}

# ini_write <key=value>...: a control.ini for the next start, CR LF lines.
ini_write() {
  mkdir -p "$(dirname "$INI")"
  { printf '[pindoble]\r\n'; printf '%s\r\n' "$@"; } >"$INI"
}

# The bytes of a file as od -c shows them, on one line; "(missing)" when
# there is no such file.
file_bytes() { [ -f "$1" ] && od -An -c "$1" | tr -s ' \n' ' ' || echo "(missing)"; }

# --- the program -----------------------------------------------------------

find_window() { xdotool search --onlyvisible --name '^Pindoble' 2>/dev/null | head -n1; }
window_mapped() { [ -n "$(find_window)" ]; }

# in_session <command...>: runs a command with nothing of the caller's
# environment, only a plain PATH and the private session's variables (its
# bus address too: the scenario's own bus, or one that leads nowhere).
# PINDOBLE_TEST_RUN marks the test command's processes, so that it can tell
# whether any was left behind.
in_session() {
  env -i PATH="/usr/bin:/bin" LANG=C.UTF-8 DISPLAY="$DISPLAY" \
    HOME="$HOME" XDG_CONFIG_HOME="$XDG_CONFIG_HOME" \
    XDG_STATE_HOME="$XDG_STATE_HOME" XDG_CACHE_HOME="$XDG_CACHE_HOME" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="$TMPDIR" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    ${PINDOBLE_TEST_RUN:+PINDOBLE_TEST_RUN="$PINDOBLE_TEST_RUN"} \
    QT_QPA_PLATFORM=xcb "$@"
}

# app_start [launcher...]: starts the program (through the launcher, e.g.
# in_session, when given) and waits until its window is mapped and settled;
# sets APP_PID and WID.
app_start() {
  "$@" "$APP_BIN" >>"$e2e_scratch/pindoble.log" 2>&1 &
  APP_PID=$!
  # A start on a machine busy with builds beside the scenarios has been seen
  # to take over ten seconds; waiting longer costs nothing when it is quick.
  wait_for "$((E2E_WAIT * 3))" "the Pindoble window to map" window_mapped
  WID=$(find_window)
  settle
}

# Lets the program and the window manager finish what they were asked.
settle() { sleep "${1:-0.7}"; }

app_running() { [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; }

# app_wait_exit: waits (bounded) for the program to end; sets APP_STATUS.
app_wait_exit() {
  local tries=$((E2E_WAIT * 10))
  while app_running; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || e2e_fail "pindoble did not end within ${E2E_WAIT}s"
    sleep 0.1
  done
  APP_STATUS=0
  wait "$APP_PID" 2>/dev/null || APP_STATUS=$?
  APP_PID=""
  WID=""
}

# Closes the window as the title bar's close button would, through the WM.
app_close_wm() {
  wmctrl -i -c "$WID"
  app_wait_exit
}

# --- window geometry -------------------------------------------------------

# Sets CX CY (client's absolute top-left) and CW CH (client size).
client_geometry() {
  read -r CX CY CW CH < <(xwininfo -id "$WID" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF}
    END {print x, y, w, h}')
}

# Sets FL FR FT FB: the frame the window manager added (0 without one).
frame_extents() {
  local e
  e=$(xprop -id "$WID" _NET_FRAME_EXTENTS 2>/dev/null || true)
  if [[ $e =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]]; then
    FL=${BASH_REMATCH[1]} FR=${BASH_REMATCH[2]} FT=${BASH_REMATCH[3]} FB=${BASH_REMATCH[4]}
  else
    FL=0 FR=0 FT=0 FB=0
  fi
}

# Sets OX OY OW OH: the outer rectangle (frame included), and the client and
# frame values above.
outer_geometry() {
  client_geometry
  frame_extents
  OX=$((CX - FL)) OY=$((CY - FT)) OW=$((CW + FL + FR)) OH=$((CH + FT + FB))
}

# True while the window manager draws no frame around the window.
frameless() {
  frame_extents
  [ "$FL$FR$FT$FB" == "0000" ]
}

# True while _NET_WM_STATE holds the given state (e.g. _NET_WM_STATE_ABOVE).
wm_state_has() { xprop -id "$WID" _NET_WM_STATE 2>/dev/null | grep -q "$1"; }

# --- input -----------------------------------------------------------------

# click <x> <y> [button]: a click at a point of the client area.
click() {
  client_geometry
  xdotool mousemove "$((CX + $1))" "$((CY + $2))" click "${3:-1}"
  settle 0.3
}

# type_text <text>: types into whatever has the keyboard focus; each line
# break of the text is a press of Return.
type_text() {
  local line first=1
  while IFS= read -r line || [ -n "$line" ]; do
    [ "$first" ] || xdotool key Return
    first=""
    [ -z "$line" ] || xdotool type --delay 20 -- "$line"
  done <<<"$1"
  settle 0.3
}

# Clicks into the editor (the middle of the client area) so that it has the
# focus, and puts the cursor at the end of its text.
focus_editor() {
  client_geometry
  click "$((CW / 2))" "$((CH / 2))"
  xdotool key --delay 30 ctrl+End
  settle 0.2
}

# Replaces the editor's whole text.
replace_text() {
  focus_editor
  xdotool key --delay 30 ctrl+a BackSpace
  type_text "$1"
}

# --- screenshots -------------------------------------------------------------

# shot <name> [x y w h]: keeps a picture of a screen rectangle (default: the
# window with its frame and a margin of 8 pixels) as <name>.png.
shot() {
  local name=$1 x y w h
  settle 0.5
  if [ $# -ge 5 ]; then
    x=$2 y=$3 w=$4 h=$5
  else
    outer_geometry
    x=$((OX - 8)) y=$((OY - 8)) w=$((OW + 16)) h=$((OH + 16))
  fi
  [ "$x" -ge 0 ] || { w=$((w + x)); x=0; }
  [ "$y" -ge 0 ] || { h=$((h + y)); y=0; }
  import -window root "$e2e_scratch/screen.png"
  convert "$e2e_scratch/screen.png" -crop "${w}x${h}+${x}+${y}" +repage -strip "$E2E_SHOTS/$name.png"
  e2e_log "screenshot: $E2E_SHOTS/$name.png"
}

# Grabs the whole screen into the scratch folder for pixel checks; prints
# its path.
grab_screen() {
  import -window root "$e2e_scratch/grab.png"
  echo "$e2e_scratch/grab.png"
}

# pixels <png> <x> <y> <w> <h>: one line per pixel, "x y r g b", in 8 bits.
pixels() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- |
    od -An -v -tu1 -w3 | awk -v w="$4" '{print (NR - 1) % w, int((NR - 1) / w), $1, $2, $3}'
}

# --- the button bar ------------------------------------------------------------
#
# The bar lies along the bottom of the window (inside the 2-pixel edge while
# Title is off). Its three switches sit at 6, sw + 8 and 2sw + 10 (sw: the
# width of "On top " in the window font); the eight buttons share the rest,
# a full share (bw - 3sw - 17) / 7 each, "-" and "+" half a share, New first
# at bw - 7 share - 4. sw and the controls' rows are read off a screenshot:
# they change with the window font.

# bar_locate: sets BAR_X (left of the bar in the client area), BAR_W,
# SW (switch width), CTRL_TOP and CTRL_BOTTOM (first and last client row of
# the buttons and switches), CTRL_H, BAR_Y (a row through their middle),
# SHARE, and BTN_L[i] / BTN_W[i] for the buttons 1..8 in bar order.
# E2E_BAR_EDGE, where set, is the edge instead (4 where the window draws its
# own title band and sizing edges).
bar_locate() {
  client_geometry
  local edge=0
  frameless && edge=2
  edge=${E2E_BAR_EDGE:-$edge}
  BAR_X=$edge
  BAR_W=$((CW - 2 * edge))
  local scan=100
  [ "$scan" -le "$((CH - edge))" ] || scan=$((CH - edge))
  local png
  png=$(grab_screen)
  # On each row, the runs of pixels that differ from the bar's face (read 3
  # pixels in from its left end): the first row on which three runs start at
  # 6, sw + 8 and 2sw + 10 is the top edge of the switches (a run at 0 is
  # the bar's own bevel).
  local found
  found=$(pixels "$png" "$((CX + BAR_X))" "$((CY + CH - edge - scan))" "$BAR_W" "$scan" | awk -v top=$((CH - edge - scan)) '
    { key = $3 "," $4 "," $5; px[$2, $1] = key; if ($1 > maxx) maxx = $1; if ($2 > maxy) maxy = $2 }
    $1 == 3 { bg[$2] = key }
    END {
      for (y = 0; y <= maxy; y++) {
        n = 0; start = -1
        for (x = 0; x <= maxx + 1; x++) {
          isbg = (x > maxx) || (px[y, x] == bg[y])
          if (!isbg && start < 0) start = x
          if (isbg && start >= 0) { s[n] = start; n++; start = -1 }
        }
        for (k = 0; k + 2 < n && s[k] < 6; k++) {}
        if (k + 2 >= n || s[k] != 6) continue
        sw = s[k + 1] - 8
        if (sw >= 8 && s[k + 2] == 2 * sw + 10) { print sw, y + top; exit }
      }
    }')
  [ -n "$found" ] || e2e_fail "could not find the switches of the button bar on the screen"
  read -r SW CTRL_TOP <<<"$found"
  # The controls end 4 pixels above the bar's bottom edge, which is the
  # bottom of the client area (inside the edge while Title is off).
  CTRL_BOTTOM=$((CH - edge - 5))
  CTRL_H=$((CTRL_BOTTOM - CTRL_TOP + 1))
  BAR_Y=$(((CTRL_TOP + CTRL_BOTTOM) / 2))
  SHARE=$(((BAR_W - 3 * SW - 17) / 7))
  [ "$SHARE" -ge 0 ] || SHARE=0
  local widths=("$SHARE" "$SHARE" "$SHARE" "$((SHARE / 2))" "$SHARE" "$((SHARE / 2))" "$SHARE")
  BTN_L=() BTN_W=()
  BTN_L[1]=$((BAR_X + BAR_W - 7 * SHARE - 4))
  BTN_W[1]=$SHARE
  local i
  for i in 2 3 4 5 6 7 8; do
    BTN_L[i]=$((BTN_L[i - 1] + BTN_W[i - 1]))
    BTN_W[i]=${widths[i - 2]}
  done
}

# caption_ink <button number>: the width in pixels of the dark (text) part of
# a button, from a fresh bar_locate; about 2 text heights for "Close", under
# one for "C".
caption_ink() {
  local i=$1 png
  png=$(grab_screen)
  pixels "$png" "$((CX + BTN_L[i] + 3))" "$((CY + CTRL_TOP + 2))" "$((BTN_W[i] - 6))" "$((CTRL_H - 4))" |
    awk '($3 + $4 + $5) < 300 { if (first == "" || $1 < first) first = $1; if ($1 > last) last = $1 }
         END { print (first == "") ? 0 : last - first + 1 }'
}

# Button numbers in bar order.
declare -A BUTTON=([New]=1 [Close]=2 [Load]=3 [Save]=4 [-]=5 [Font]=6 [+]=7 [Exit]=8)
# Switch numbers, left to right.
declare -A SWITCH=([On top]=0 [Title]=1 [Keep]=2)

# press <caption>: clicks the middle of a button of the bar (full caption).
press() {
  bar_locate
  local i=${BUTTON[$1]}
  [ "${BTN_W[i]}" -gt 2 ] || e2e_fail "button $1 is too narrow to click (${BTN_W[i]} px)"
  click "$((BTN_L[i] + BTN_W[i] / 2))" "$BAR_Y"
}

# flip <switch caption>: clicks the middle of a switch.
flip() {
  bar_locate
  local k=${SWITCH[$1]}
  click "$((BAR_X + 6 + k * (SW + 2) + SW / 2))" "$BAR_Y"
}

# --- the tab strip ---------------------------------------------------------

# click_tab <n> <tab count> <selected tab>: clicks tab n. Tabs are 24 pixels
# wide from 2 pixels in, as many per row as the strip's width holds; the row
# of the selected tab lies next to the editor and the others keep their order
# above it, each row as tall as the bar's buttons.
click_tab() {
  local n=$1 count=$2 selected=$3
  bar_locate
  local edge=$BAR_X
  local per_row=$(((CW - 2 * edge - 4) / 24))
  local rows=$(((count + per_row - 1) / per_row))
  local row=$(((n / per_row - selected / per_row + rows) % rows))
  click "$((edge + 2 + (n % per_row) * 24 + 12))" "$((edge + 2 + (rows - 1 - row) * CTRL_H + CTRL_H / 2))"
}
