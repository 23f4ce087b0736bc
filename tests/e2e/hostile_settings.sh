#!/usr/bin/env bash
# Settings files and folders that someone else broke or planted: whatever
# stands in the place of control.ini or of the two folders, the window opens
# within 3 seconds (see limit_ms) and the program does not crash; where the exit can write
# the settings, the other sections of the file keep every byte.
#
#   tests/e2e/hostile_settings.sh <pindoble-binary>
source "$(dirname "$0")/lib.sh"
e2e_begin hostile_settings "${1:?usage: hostile_settings.sh <pindoble-binary>}"

CONFIG_DIR=$(dirname "$INI")
# A 10 MB settings file is rewritten once per key at exit: allow for a slow disk.
E2E_WAIT=30

# Starts the program; sets APP_PID, WID and TOOK_MS, the milliseconds until
# its window was mapped ("never" when none came within E2E_WAIT).
start_window_ms() {
  local started
  started=$(date +%s%N)
  "$APP_BIN" >>"$e2e_scratch/pindoble.log" 2>&1 &
  APP_PID=$!
  TOOK_MS=never
  try_wait_for "$E2E_WAIT" window_mapped || return 0
  TOOK_MS=$((($(date +%s%N) - started) / 1000000))
  WID=$(find_window)
}

# A window within 3 s; on a machine so busy that a start with good settings
# takes longer than 1.5 s, within twice that start's time.
ini_write "keep=1"
start_window_ms
baseline_ms=$TOOK_MS
[ "$baseline_ms" != never ] || e2e_fail "no window with good settings"
settle
app_close_wm
limit_ms=$((2 * baseline_ms > 3000 ? 2 * baseline_ms : 3000))
e2e_log "a start with good settings: window after $baseline_ms ms; hostile starts may take $limit_ms ms"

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
ten_mb() { head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' "$1"; }
case_huge_text_value() { with_section "fontname=$(ten_mb w)" "keep=1"; }
case_huge_number() { with_section "keep=1" "width=$(ten_mb 1)"; }
case_nul_bytes() {
  with_section
  { cat "$HEAD"; printf '[pindoble]\r\nfontname=ar\0ial\r\nfontsize=1\0002\r\nindir=/tmp\0/x\r\n\0\0\0=\0\r\n'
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

# HOSTILE_CASES picks some of them, by name.
default_cases=(directory fifo dangling_link link_loop config_folder_is_file notes_folder_is_file huge_text_value huge_number nul_bytes
  binary_garbage numbers_max numbers_min numbers_overflow numbers_hex)
read -r -a cases <<<"${HOSTILE_CASES:-${default_cases[*]}}"

for name in "${cases[@]}"; do
  e2e_log "=== $name"
  rm -rf "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  WRITABLE=no
  : >"$HEAD"
  : >"$TAIL"
  "case_$name"
  before_type=$(stat -c %F "$INI" 2>/dev/null || echo missing)

  WID=""
  start_window_ms
  if [ "$TOOK_MS" != never ] && [ "$TOOK_MS" -le "$limit_ms" ]; then
    e2e_log "ok: $name: window after $TOOK_MS ms"
  else
    e2e_check_failed "$name: window after $TOOK_MS ms, more than $limit_ms ms"
  fi
  settle
  expect "$name: still running" app_running
  case $name in huge_text_value | numbers_max) shot "$name" ;; esac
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
    kill -KILL "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    expect_eq "$(stat -c %F "$INI" 2>/dev/null || echo missing)" "$before_type" "$name: control.ini is what it was"
  fi
  # Nothing the program's crash would leave.
  expect_eq "$(grep -c -E 'Segmentation|Aborted|runtime error|AddressSanitizer' "$e2e_scratch/pindoble.log")" 0 \
    "$name: no crash report"
done

e2e_end
