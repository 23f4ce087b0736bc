#!/usr/bin/env bash
# What a screen reader gets: the program's accessible tree read over AT-SPI
# on a private session bus (a11y_check.py), the sheet and switch changed
# through their accessibility actions; the window is then on top as the On
# top switch says.
#
#   tests/e2e/accessibility.sh <pindoble-binary>
# Needs: dbus-daemon, at-spi2-core, python3-gi and gir1.2-atspi-2.0.
source "$(dirname "$0")/lib.sh"
e2e_begin accessibility "${1:?usage: accessibility.sh <pindoble-binary>}"

e2e_session_bus

mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
printf 'zero' >"$(sheet_file 0)"
printf 'one' >"$(sheet_file 1)"
printf 'two' >"$(sheet_file 2)"
ini_write keep=1 tabcount=3 tabnum=1 ontop=0 title=1

app_start
expect "no _NET_WM_STATE_ABOVE before the switch" bash -c "! xprop -id $WID _NET_WM_STATE | grep -q ABOVE"
# Debian's own Python, which has the GObject bindings.
expect "the accessible tree and its actions" /usr/bin/python3 "$(dirname "$0")/a11y_check.py" one two
expect "the window is on top after On top's action" try_wait_for "$E2E_WAIT" wm_state_has _NET_WM_STATE_ABOVE
shot after-actions
app_close_wm
expect_eq "$(ini_get ontop),$(ini_get tabnum)" "1,2" "ontop,tabnum at exit"

e2e_end
