#!/usr/bin/env bash
# Ctrl+F and Ctrl+Shift+T in the real program: typing in the find field
# reaches a match in another sheet (the shown sheet stored first, the match
# selected, so that typing after Escape replaces it); a text no sheet holds
# leaves everything where it was, and the field tells a screen reader "not
# found" (read over AT-SPI); the sheet closed with Ctrl+W comes back with
# Ctrl+Shift+T as a new last tab. What each key did is read back from the
# sheet files at exit.
#
#   tests/e2e/find.sh <pindoble-binary>
# Needs: dbus-daemon, at-spi2-core, python3-gi and gir1.2-atspi-2.0.
source "$(dirname "$0")/lib.sh"
e2e_begin find "${1:?usage: find.sh <pindoble-binary>}"

e2e_session_bus

mkdir -p "$SHEETS" && chmod 700 "$SHEETS"
printf 'zero' >"$(sheet_file 0)"
printf 'one' >"$(sheet_file 1)"
printf 'call the DENTIST now' >"$(sheet_file 2)"
printf 'three' >"$(sheet_file 3)"
ini_write keep=1 tabcount=4 tabnum=0 width=320 height=160

key() { xdotool key --delay 60 "$@"; settle 0.4; }

# The find field's accessible description, as a screen reader reads it.
field_description() {
  /usr/bin/python3 - <<'PY'
import sys
import time
import gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

def walk(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from walk(child)

# The program joins the accessibility bus once the first client starts it.
end = time.monotonic() + 15
while time.monotonic() < end:
    desktop = Atspi.get_desktop(0)
    for app in (desktop.get_child_at_index(i) for i in range(desktop.get_child_count())):
        if app is not None and app.get_name() == "pindoble":
            for node in walk(app):
                if node.get_name() == "Find in all sheets" and node.get_role() == Atspi.Role.TEXT:
                    print(node.get_description())
                    sys.exit(0)
    time.sleep(0.2)
sys.exit(1)
PY
}

app_start
xdotool type --delay 30 "X"
key ctrl+f
xdotool type --delay 60 "dentist"
settle
shot found
key Escape
# The match is selected: typing replaces it.
xdotool type --delay 30 "doctor"
settle

key ctrl+f ctrl+a
xdotool type --delay 60 "quokka"
settle
shot not-found
expect_eq "$(field_description)" "not found" "the find field's description over AT-SPI"
key Escape

# Close the shown sheet (2) and take it back.
key ctrl+w
key ctrl+shift+t
xdotool type --delay 30 "!"
settle
app_close_wm

expect_eq "$(cat "$(sheet_file 0)")" "Xzero" "sheet 0 stored before find switched away"
expect_eq "$(cat "$(sheet_file 1)")" "one" "sheet 1 untouched"
expect_eq "$(cat "$(sheet_file 2)")" "three" "sheet 3 moved down by Close"
expect_eq "$(cat "$(sheet_file 3)")" "!call the doctor now" "the closed sheet reopened last, with its text"
expect_eq "$(ini_get tabcount),$(ini_get tabnum)" "4,3" "tabcount,tabnum at exit"
expect "the trash holds no copy of the reopened sheet" bash -c "! ls '$HOME/.local/share/Trash/files/' 2>/dev/null | grep -q ."

e2e_end
