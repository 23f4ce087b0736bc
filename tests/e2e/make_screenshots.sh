#!/usr/bin/env bash
# Makes the README screenshots from the real program under Xvfb with openbox,
# driven with xdotool as a user would, in private folders:
#   default.png    the window at first start
#   tabs.png       after New was pressed until the tabs wrap into two rows
#   title-off.png  after the Title switch was clicked: no frame, raised edge
#
#   tests/e2e/make_screenshots.sh <pindoble-binary> <out-dir>
#   e.g. tests/e2e/make_screenshots.sh build/src/pindoble docs/screenshots
#
# At the end the program is closed and its control.ini is checked, so a click
# that missed its button makes the script fail instead of leaving a wrong
# picture. Needs: Xvfb, openbox, xdotool, wmctrl, xprop and xwininfo
# (x11-utils), ImageMagick (import, convert).
set -euo pipefail

app=$(realpath "${1:?usage: make_screenshots.sh <pindoble-binary> <out-dir>}")
out=${2:?usage: make_screenshots.sh <pindoble-binary> <out-dir>}
[ -x "$app" ] || { echo "not an executable: $app" >&2; exit 2; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

new_presses=14          # 15 tabs: two rows at the default width of 320
client_size=(320 200)   # the default width, a little taller to show the text
margin=12               # around the window in each picture
backdrop='#5d7fa3'      # what the margin shows

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pindoble-shots.XXXXXX")
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup() {
  local pid
  for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$scratch"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in "$scratch"/*.log; do
    [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local tries=$((seconds * 10))
  until "$@" >/dev/null 2>&1; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "timed out waiting for $what"
    sleep 0.1
  done
}

# --- a private X session ------------------------------------------------
mkdir -p "$scratch"/{home,config,state,cache,tmp,runtime}
chmod 700 "$scratch/runtime"
: >"$scratch/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for 10 "Xvfb to report its display" test -s "$scratch/display"
display=":$(head -n1 "$scratch/display")"

in_session() {
  env -i PATH="/usr/bin:/bin" LANG=C.UTF-8 DISPLAY="$display" \
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" \
    XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" \
    XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$scratch/tmp" "$@"
}

in_session openbox >"$scratch/openbox.log" 2>&1 &
wm_pid=$!
wait_for 10 "openbox to manage the screen" in_session wmctrl -m

in_session QT_QPA_PLATFORM=xcb "$app" >"$scratch/pindoble.log" 2>&1 &
app_pid=$!
find_window() { in_session xdotool search --onlyvisible --classname '^pindoble$'; }
wait_for 10 "the Pindoble window to map" find_window
wid=$(find_window | head -n1)

# Lets the program and the window manager finish drawing.
settle() { in_session xdotool sync >/dev/null 2>&1 || true; sleep 1; }

# Client rectangle (absolute x y, width, height) of the program's window.
client_geometry() {
  in_session xwininfo -id "$wid" | awk '
    /Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF}
    END {print x, y, w, h}'
}

# Frame widths left right top bottom that the window manager added (0 0 0 0
# without a frame).
frame_extents() {
  local e
  e=$(in_session xprop -id "$wid" _NET_FRAME_EXTENTS)
  if [[ $e =~ =\ *([0-9]+),\ *([0-9]+),\ *([0-9]+),\ *([0-9]+) ]]; then
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
  else
    echo "0 0 0 0"
  fi
}

# Takes the whole screen and keeps the window with its frame, plus a margin.
shoot() {
  local name=$1 x y w h l r t b
  settle
  read -r x y w h < <(client_geometry)
  read -r l r t b < <(frame_extents)
  in_session import -window root "$scratch/screen.png"
  convert "$scratch/screen.png" \
    -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage \
    -bordercolor "$backdrop" -border "$margin" -strip "$out/$name"
  echo "wrote $out/$name ($((w + l + r))x$((h + t + b)) window)"
}

# Clicks at a point of the window's client area.
click() { in_session xdotool mousemove --window "$wid" "$1" "$2" click 1; }

# --- 1: the window at first start ---------------------------------------
shoot default.png

# --- 2: many sheets: tabs wrap into two rows ----------------------------
in_session xdotool windowsize "$wid" "${client_size[@]}"
settle
read -r _ _ w h < <(client_geometry)
[ "${w}x${h}" = "${client_size[0]}x${client_size[1]}" ] ||
  fail "window is ${w}x${h}, not ${client_size[0]}x${client_size[1]}"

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
  in_session xdotool sync >/dev/null 2>&1 || true
  sleep 0.2
done
settle
# A note on the newest sheet: click into the editor (below the two tab rows)
# and type.
click $((w / 2)) $((h / 2 + 20))
first=1
for line in "Call Anna back about Friday" "Buy milk, bread, coffee" "Room 2.14, code 4711"; do
  [ "$first" = 1 ] || in_session xdotool key Return
  first=0
  in_session xdotool type --delay 15 "$line"
done
shoot tabs.png

# --- 3: Title off: no frame, the raised edge to drag by -------------------
click "$title_x" "$bar_y"
wait_for 10 "the frame to go" bash -c "[ \"\$(DISPLAY=$display xprop -id $wid _NET_FRAME_EXTENTS)\" = '_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0' ]"
shoot title-off.png

# --- close and check that every press landed -----------------------------
in_session wmctrl -i -c "$(printf '0x%08x' "$wid")"
wait_for 10 "pindoble to exit" bash -c "! kill -0 $app_pid"
wait "$app_pid" || fail "pindoble exited with status $?"
app_pid=""
ini="$scratch/config/pindoble/control.ini"
tabcount=$(sed -n 's/^tabcount=\([0-9]*\).*/\1/p' "$ini")
title=$(sed -n 's/^title=\([0-9]*\).*/\1/p' "$ini")
[ "$tabcount" = $((new_presses + 1)) ] ||
  fail "expected $((new_presses + 1)) tabs, control.ini says tabcount=$tabcount (a New click missed)"
[ "$title" = 0 ] || fail "control.ini says title=$title: the Title click missed"
echo "done: $out/default.png $out/tabs.png $out/title-off.png"
