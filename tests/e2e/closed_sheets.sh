#!/usr/bin/env bash
# A closed sheet with text is never deleted for good: with the notes on
# another file system than the home trash (a small tmpfs stands for a USB
# stick or a separate /var), Close puts it into the trash at the top of that
# file system ($topdir/.Trash-$uid, its entry's path relative to the top);
# when that trash cannot be used either, into closed/ beside the notes.
#
#   tests/e2e/closed_sheets.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin closed_sheets "${1:?usage: closed_sheets.sh <pindoble-binary>}"

stick="$e2e_scratch/stick"
mkdir -p "$stick"
if ! mount -t tmpfs -o size=2m tmpfs "$stick" 2>/dev/null; then
  e2e_log "SKIP: mounting a tmpfs needs root (the notes must be on another file system than the home trash)"
  exit 77
fi
# The program ends before the file system goes.
unmount_stick() {
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null || true; wait "$APP_PID" 2>/dev/null || true; fi
  umount -l "$stick" || true
  e2e_cleanup
}
trap unmount_stick EXIT

export XDG_STATE_HOME="$stick/state"
SHEETS="$XDG_STATE_HOME/pindoble"
uid=$(id -u)
mkdir -p "$SHEETS"
printf zero >"$SHEETS/0.pnb"
printf one >"$SHEETS/1.pnb"
printf two >"$SHEETS/2.pnb"
printf three >"$SHEETS/3.pnb"
ini_write keep=1 tabcount=4 tabnum=1

# 1. The trash at the top of the notes' file system.
app_start
press Close
bin="$stick/.Trash-$uid"
expect_eq "$(cat "$bin/files/1.pnb" 2>/dev/null || echo '(missing)')" one "closed sheet 1 in $bin/files"
expect_eq "$(grep '^Path=' "$bin/info/1.pnb.trashinfo" 2>/dev/null)" "Path=state/pindoble/1.pnb" \
  "its entry's path, relative to the top of the file system"
expect_eq "$(stat -c %a "$bin" 2>/dev/null)" 700 "mode of $bin"
expect "no home trash was made for it" test ! -e "$HOME/.local/share/Trash"
expect_eq "$(ls "$SHEETS" | tr '\n' ' ')" "0.pnb 1.pnb 2.pnb " "sheet files after the Close"
shot after-close-to-topdir-trash

# 2. No trash takes it (a file stands where that trash would be): kept
# beside the notes, in closed/.
mv "$bin" "$stick/.Trash-old"
: >"$bin"
press Close
expect_eq "$(cat "$SHEETS/closed/1.pnb" 2>/dev/null || echo '(missing)')" two "closed sheet kept in $SHEETS/closed"
expect_eq "$(stat -c %a "$SHEETS/closed" 2>/dev/null)" 700 "mode of the closed/ folder"
expect_eq "$(ls "$SHEETS" | grep pnb | tr '\n' ' ')" "0.pnb 1.pnb " "sheet files after the second Close"
shot after-close-kept
app_close_wm
expect_eq "$(cat "$SHEETS/1.pnb")" three "sheet 1 after the exit"

e2e_end
