#!/usr/bin/env bash
# Quiet when idle: ten seconds after the last key or click the caret stands
# still (every picture of the window the same) and the program sleeps: its
# threads do not wake while nothing happens. A key brings the blinking back
# at once.
#
#   tests/e2e/idle.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin idle "${1:?usage: idle.sh <pindoble-binary>}"

# switches: each living thread of the program with its voluntary context
# switches so far.
switches() {
  local t
  for t in /proc/"$APP_PID"/task/*; do
    awk -v t="${t##*/}" '/^voluntary_ctxt_switches:/ { print t, $2 }' "$t/status" 2>/dev/null || true
  done
}
# wakeups_over <seconds>: the program's wake-ups in that time, thread by
# thread (a thread that began counts whole, one that ended is left out).
wakeups_over() {
  switches >"$e2e_scratch/switches0"
  sleep "$1"
  switches >"$e2e_scratch/switches1"
  awk 'NR == FNR { at[$1] = $2; next } { n += $2 - ($1 in at ? at[$1] : 0) } END { print n + 0 }' \
    "$e2e_scratch/switches0" "$e2e_scratch/switches1"
}
# window_pictures <count>: that many pictures of the client area at uneven
# intervals (an even one could meet the blink in the same phase each time);
# prints how many differ from the first.
window_pictures() {
  local i differ=0 pauses=(0.25 0.6 0.35 0.8 0.45 0.3 0.7 0.5)
  client_geometry
  for i in $(seq "$1"); do
    import -window root -crop "${CW}x${CH}+${CX}+${CY}" +repage "$e2e_scratch/pic$i.png"
    if [ "$i" -gt 1 ] && ! cmp -s <(convert "$e2e_scratch/pic1.png" rgb:-) <(convert "$e2e_scratch/pic$i.png" rgb:-); then
      differ=$((differ + 1))
    fi
    sleep "${pauses[$((i % ${#pauses[@]}))]}"
  done
  echo "$differ"
}

app_start
focus_editor
type_text "quiet"
# The store of the typing comes and goes; the blinking goes on meanwhile.
wait_for "$E2E_WAIT" "the autosave of the typing" grep -q quiet "$(sheet_file 0)"
expect "the caret blinks while the user works" test "$(window_pictures 8)" -gt 0

# Ten seconds after the last key, plus time for the window manager to settle.
sleep 11
quiet=$(wakeups_over 5)
e2e_log "wake-ups in 5 s while idle: $quiet"
expect "at most 2 wake-ups in 5 s while idle (got $quiet)" test "$quiet" -le 2
expect_eq "$(window_pictures 8)" 0 "pictures that differ while idle (the caret stands)"
shot idle-caret-steady

# A key: blinking again at once.
xdotool key End
busy=$(wakeups_over 3)
e2e_log "wake-ups in 3 s after a key: $busy"
expect "the program wakes again after a key (got $busy in 3 s)" test "$busy" -ge 4
# Another key, so the pictures fall well within the next ten seconds.
xdotool key End
expect "the caret blinks again after a key" test "$(window_pictures 8)" -gt 0
e2e_end
