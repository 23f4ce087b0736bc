#!/usr/bin/env bash
# A lock file that cannot be opened (a folder or a link in its place) gives
# no second writer and locks nobody out: the first copy starts and holds the
# notes through its lock beside the socket, and a second start brings it to
# the front and ends with status 0 instead of opening a second window.
#
#   tests/e2e/odd_lock.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin odd_lock "${1:?usage: odd_lock.sh <pindoble-binary>}"

visible_windows() { xdotool search --onlyvisible --name '^Pindoble' 2>/dev/null | wc -l; }
lock="$SHEETS/.pindoble.lock"

for obstacle in folder link; do
  rm -rf "$lock"
  mkdir -p "$SHEETS"
  case $obstacle in
    folder) mkdir "$lock" ;;
    link) ln -s "$e2e_scratch/nowhere" "$lock" ;;
  esac
  app_start
  replace_text "typed with a $obstacle as lock file"
  xdotool windowminimize "$WID"
  settle
  timeout 20 "$APP_BIN" >>"$e2e_scratch/second.log" 2>&1 &
  second=$!
  if try_wait_for 10 bash -c "! kill -0 $second"; then
    status=0
    wait "$second" || status=$?
    expect_eq "$status" 0 "status of a second start ($obstacle as lock file)"
  else
    e2e_check_failed "a second start ($obstacle as lock file) still runs after 10 s"
    shot second-copy-"$obstacle" 0 0 "$SCREEN_W" "$SCREEN_H"
    kill "$second" 2>/dev/null || true
    wait "$second" 2>/dev/null || true
  fi
  try_wait_for "$E2E_WAIT" bash -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" == $WID ]" || true
  expect_eq "$(visible_windows)" 1 "Pindoble windows ($obstacle as lock file)"
  expect_eq "$(xdotool getactivewindow 2>/dev/null)" "$WID" "the first copy brought to the front ($obstacle)"
  expect "first copy still running ($obstacle)" app_running
  app_close_wm
  expect_eq "$APP_STATUS" 0 "exit status of the first copy ($obstacle)"
  expect_eq "$(cat "$SHEETS/0.pnb")" "typed with a $obstacle as lock file" "0.pnb ($obstacle)"
  expect "the obstacle stays as it was ($obstacle)" test -e "$lock" -o -L "$lock"
done

e2e_end
