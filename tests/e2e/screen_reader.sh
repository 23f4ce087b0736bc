#!/usr/bin/env bash
# What a blind user hears: Orca, the screen reader of Debian's desktops, runs
# on a private accessibility bus with its debug log, which holds every string
# it speaks. Tab onto each switch speaks its name and state, Space speaks the
# new state, and every key that changes the shown sheet (Ctrl+PageDown and
# Ctrl+PageUp, also from a switch, Ctrl+N, Ctrl+W, the arrow keys on the
# strip) speaks the sheet now shown.
#
#   tests/e2e/screen_reader.sh <pindoble-binary>
# Needs: orca, dbus-daemon, at-spi2-core. Skipped (exit 77) without Orca.
here=$(dirname "$0")
if ! [ -x /usr/bin/orca ] || ! /usr/bin/python3 -c 'import importlib.util, sys; sys.exit(importlib.util.find_spec("orca.orca") is None)'; then
  echo "SKIP: Orca is not installed (Debian package orca; scripts/install-deps.sh installs it)" >&2
  exit 77
fi
source "$here/lib.sh"
e2e_begin screen_reader "${1:?usage: screen_reader.sh <pindoble-binary>}"

orca_pid=""
stop_orca() { [ -z "$orca_pid" ] || kill -9 -- "-$orca_pid" 2>/dev/null || true; orca_pid=""; }
trap 'stop_orca; e2e_cleanup' EXIT
e2e_session_bus
export GSETTINGS_BACKEND=memory

mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
printf 'zero' >"$(sheet_file 0)"
printf 'one' >"$(sheet_file 1)"
printf 'two' >"$(sheet_file 2)"
ini_write keep=1 tabcount=3 tabnum=1 ontop=0 title=1

ORCA_LOG="$E2E_SHOTS/orca-debug.log"
# In a process group of its own, so that it goes with all it started.
setsid /usr/bin/python3 "$here/orca_logged.py" "$ORCA_LOG" "$e2e_scratch/orca-prefs" \
  >"$e2e_scratch/orca.log" 2>&1 &
orca_pid=$!
wait_for 60 "Orca to listen" grep -q "ATSPI registry initialized" "$ORCA_LOG"

# The strings Orca spoke, one a line, from the n-th on.
spoken_from() { grep -a 'SPEECH OUTPUT:' "$ORCA_LOG" | tail -n +"$1" | sed "s/^.*SPEECH OUTPUT: //; s/'{.*\$/'/; s/' {.*\$/'/"; }
spoken_count() { grep -ac 'SPEECH OUTPUT:' "$ORCA_LOG" || true; }
heard=1
# hears <what> <expected> [keys...]: presses the keys, then Orca must speak
# the expected string (whole, in quotes as the log has it) within a few
# seconds; later steps listen only to what comes after it.
hears() {
  local what=$1 expected=$2
  shift 2
  local from=$heard
  [ $# -eq 0 ] || xdotool key --delay 60 "$@"
  local until=$((SECONDS + 8)) n
  while :; do
    n=$(spoken_from "$from" | grep -nxF -- "'$expected'" | head -n1 | cut -d: -f1 || true)
    [ -z "$n" ] || break
    if [ "$SECONDS" -ge "$until" ]; then
      e2e_check_failed "$what: Orca did not say '$expected'; it said: $(spoken_from "$from" | tr '\n' ' ')"
      heard=$(($(spoken_count) + 1))
      return 0
    fi
    sleep 0.1
  done
  e2e_log "ok: $what: Orca said $(spoken_from "$from" | head -n "$n" | tr '\n' ' ')"
  heard=$((from + n))
}

app_start
hears "the editor at start, with its sheet" "Note, sheet 1, 2 of 3 text."
hears "Tab onto On top" "On top check box not checked." Tab
hears "Tab onto Title" "Title check box checked." Tab
hears "Space on Title" "not checked" space
hears "Shift+Tab back onto On top" "On top check box not checked." shift+Tab
hears "Space on On top" "checked" space
hears "Tab onto Keep past Title" "Keep check box checked." Tab Tab
hears "Ctrl+PageDown from Keep" "Note, sheet 2, 3 of 3 text." ctrl+Next
hears "Ctrl+PageDown round the end" "Note, sheet 0, 1 of 3 text." ctrl+Next
hears "Ctrl+N" "Note, sheet 3, 4 of 4 text." ctrl+n
hears "Ctrl+PageUp" "Note, sheet 2, 3 of 4 text." ctrl+Prior
hears "Ctrl+W closes sheet 2" "Note, sheet 2, 3 of 3 text." ctrl+w
hears "Shift+Tab onto the strip" "2 page tab." shift+Tab
hears "Left on the strip" "1 page tab." Left
shot after-keys
stop_orca
app_close_wm
expect_eq "$(ini_get ontop),$(ini_get title),$(ini_get keep)" "1,0,1" "ontop,title,keep at exit"
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "3,1" "tabcount,tabnum at exit"

e2e_end
