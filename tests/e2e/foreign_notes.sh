#!/usr/bin/env bash
# A notes folder that belongs to another user takes no note, and the user is
# told so whenever a store or the close cannot go on: "Cannot use folder
# "<folder>/". It belongs to another user." At a logout the close goes on and
# the text goes to a rescue file; with neither the notes nor the home folder
# taking it, into $XDG_RUNTIME_DIR, and standard error says where.
# Needs root (a folder given to another user, a read-only home).
#
#   tests/e2e/foreign_notes.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin foreign_notes "${1:?usage: foreign_notes.sh <pindoble-binary>}"

if [ "$(id -u)" != 0 ]; then
  e2e_log "SKIP: giving the notes folder to another user and a read-only home need root"
  exit 77
fi
mkdir -p "$SHEETS"
chown 65534:65534 "$SHEETS"
chmod 777 "$SHEETS"

box() { xdotool search --onlyvisible --name '^pindoble$' 2>/dev/null | head -n1; }
# expect_box <what> <shot>: the error box is up (its text shows in the
# screenshot kept); OK closes it.
expect_box() {
  if ! try_wait_for "$E2E_WAIT" box; then
    e2e_check_failed "$1: no box"
    return
  fi
  shot "box-$2" 0 0 "$SCREEN_W" "$SCREEN_H"
  local b
  b=$(box)
  xdotool windowactivate --sync "$b" key Return
  try_wait_for "$E2E_WAIT" bash -c '[ -z "$(xdotool search --onlyvisible --name "^pindoble\$" 2>/dev/null)" ]' || true
}

app_start
replace_text "typed into another user's folder"
# The first store (the autosave) cannot go on: its box opens.
if try_wait_for "$E2E_WAIT" box; then shot box-autosave 0 0 "$SCREEN_W" "$SCREEN_H"; else e2e_check_failed "no box after typing"; fi
# The title bar's close while that box is open: the box ends, and the close
# cannot go on either, which its own box says; the window stays, with the text.
wmctrl -i -c "$WID"
settle 1
expect_box "at the close over the autosave's box" close-over-box
expect "window still open after the refused close" app_running
# And once more with no box open.
wmctrl -i -c "$WID"
expect_box "at a second close" close
expect "window still open after the second refused close" app_running

# A logout: the close goes on; the home folder is read-only, so the rescue
# file lands in the runtime folder.
mount -t tmpfs -o ro,size=1m tmpfs "$HOME"
trap 'umount -l "$HOME" 2>/dev/null || true; e2e_cleanup' EXIT
kill -TERM "$APP_PID"
app_wait_exit
umount -l "$HOME"
rescue=$(ls "$XDG_RUNTIME_DIR"/rescue-*.txt 2>/dev/null | head -n1 || true)
expect "a rescue file in the runtime folder" test -n "$rescue"
[ -n "$rescue" ] && {
  expect_eq "$(cat "$rescue")" "typed into another user's folder" "rescue file's text"
  expect_eq "$(stat -c %a "$rescue")" 600 "rescue file's mode"
  expect "standard error names the rescue file" grep -qF "its text is in $rescue" "$e2e_scratch/pindoble.log"
}
expect_eq "$(ls -A "$SHEETS")" "" "nothing written into the other user's folder"

e2e_end
