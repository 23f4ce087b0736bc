#!/usr/bin/env bash
# Settings files and folders that someone else broke or planted: whatever
# stands in the place of control.ini or of the two folders, the window opens
# within 3 seconds and the program does not crash; where the exit can write
# the settings, the other sections of the file keep every byte.
#
#   tests/e2e/hostile_settings.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin hostile_settings "${1:?usage: hostile_settings.sh <pindoble-binary>}"

WINDOW_WAIT=${HOSTILE_WINDOW_WAIT:-3}
CONFIG_DIR=$(dirname "$INI")

# The sections before and after ours, which the exit must keep byte for byte.
HEAD=$e2e_scratch/head.bin TAIL=$e2e_scratch/tail.bin

# Each case lays out the hostile setting and sets WRITABLE: yes when the exit
# stores the settings and the window closes, no when the exit fails with the
# error box and the window stays. The file must still start with $HEAD and
# end with $TAIL after the exit.
with_section() {
  mkdir -p "$CONFIG_DIR"
  printf '[before]\r\nkept=\001\377 yes\r\n' >"$HEAD"
  printf '[after]\r\nalso=kept\r\n' >"$TAIL"
  { cat "$HEAD"; printf '[pindoble]\r\n'; printf '%s\r\n' "$@"; cat "$TAIL"; } >"$INI"
  WRITABLE=yes
}

case_directory() { mkdir -p "$INI/inner"; WRITABLE=no; }
case_fifo() { mkdir -p "$CONFIG_DIR"; mkfifo "$INI"; WRITABLE=no; }
case_dangling_link() { mkdir -p "$CONFIG_DIR"; ln -s "$CONFIG_DIR/nowhere.ini" "$INI"; WRITABLE=yes; }
case_link_loop() { mkdir -p "$CONFIG_DIR"; ln -s loop-b "$CONFIG_DIR/loop-a"; ln -s loop-a "$CONFIG_DIR/loop-b"; ln -s loop-a "$INI"; WRITABLE=no; }
case_config_folder_is_file() { mkdir -p "$XDG_CONFIG_HOME"; printf 'x' >"$CONFIG_DIR"; WRITABLE=no; }
case_notes_folder_is_file() { mkdir -p "$XDG_STATE_HOME"; printf 'x' >"$SHEETS"; with_section "keep=1"; WRITABLE=no; }
case_huge_values() {
  local big
  big=$(head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'w')
  with_section "fontname=$big" "fontcolor=$big" "width=$big" "indir=$big"
}
case_nul_bytes() {
  with_section
  { cat "$HEAD"; printf '[pindoble]\r\nfontname=ar\0ial\r\nfontsize=1\0002\r\nfontcolor=cl\0Red\r\n\0\0\0=\0\r\n'
    cat "$TAIL"; } >"$INI"
}
case_binary_garbage() {
  mkdir -p "$CONFIG_DIR"
  head -c 65536 /dev/urandom >"$HEAD"
  printf 'x' >>"$HEAD"  # no break at the end, so the new section must add one
  cp "$HEAD" "$INI"
  WRITABLE=yes
}
numeric_keys=(fontsize fontstyle ontop title keep width height left top font tabcount tabnum)
out_of_range() { local k; for k in "${numeric_keys[@]}"; do printf '%s=%s\n' "$k" "$1"; done; }
case_numbers_max() { mapfile -t lines < <(out_of_range 2147483647); with_section "${lines[@]}"; }
case_numbers_min() { mapfile -t lines < <(out_of_range -2147483648); with_section "${lines[@]}"; }
case_numbers_overflow() { mapfile -t lines < <(out_of_range 99999999999999999999); with_section "${lines[@]}"; }
case_numbers_hex() { mapfile -t lines < <(out_of_range '$80000000'); with_section "${lines[@]}" "fontcolor=\$FFFFFFFF"; }

cases=(directory fifo dangling_link link_loop config_folder_is_file notes_folder_is_file huge_values nul_bytes
  binary_garbage numbers_max numbers_min numbers_overflow numbers_hex)

for name in "${cases[@]}"; do
  e2e_log "=== $name"
  rm -rf "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  WRITABLE=no
  : >"$HEAD"
  : >"$TAIL"
  "case_$name"
  before_type=$(stat -c %F "$INI" 2>/dev/null || echo missing)

  started=$(date +%s%N)
  "$APP_BIN" >>"$e2e_scratch/pindoble.log" 2>&1 &
  APP_PID=$!
  if try_wait_for "$WINDOW_WAIT" window_mapped; then
    e2e_log "ok: $name: window after $((($(date +%s%N) - started) / 1000000)) ms"
  else
    e2e_check_failed "$name: no window within ${WINDOW_WAIT}s"
  fi
  WID=$(find_window)
  settle
  expect "$name: still running" app_running
  [ "$name" == huge_values ] && shot "$name"
  [ -n "$WID" ] && wmctrl -i -c "$WID"
  if [ "$WRITABLE" == yes ]; then
    app_wait_exit
    expect_eq "$APP_STATUS" 0 "$name: exit status"
    target=$(readlink -f "$INI")
    expect "$name: the bytes before our section are kept" \
      cmp -s <(head -c "$(stat -c %s "$HEAD")" "$target") "$HEAD"
    expect "$name: the bytes after our section are kept" \
      cmp -s <(tail -c "$(stat -c %s "$TAIL")" "$target") "$TAIL"
    expect "$name: the exit stored the settings" grep -q '^tabnum=' "$target"
  else
    # The exit fails with the error box and the window stays, as for any
    # settings file that cannot be written.
    settle 1
    expect "$name: running after a failed exit" app_running
    kill -KILL "$APP_PID" 2>/dev/null
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    expect_eq "$(stat -c %F "$INI" 2>/dev/null || echo missing)" "$before_type" "$name: control.ini is what it was"
  fi
  # Nothing the program's crash would leave.
  expect_eq "$(grep -c -E 'Segmentation|Aborted|runtime error|AddressSanitizer' "$e2e_scratch/pindoble.log")" 0 \
    "$name: no crash report"
done

e2e_end
