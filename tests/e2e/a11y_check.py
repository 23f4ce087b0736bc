#!/usr/bin/env python3
"""Reads the program's accessible tree over AT-SPI as a screen reader does,
checks it against what a user hears, and uses the accessibility actions to
select a sheet and flip a switch. Prints one line per check; exits 1 when
any check failed.

    a11y_check.py <sheet 1 text> <sheet 2 text>
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

failures = 0


def check(ok, what, detail=""):
    global failures
    if ok:
        print(f"ok: {what}", file=sys.stderr)
    else:
        failures += 1
        print(f"CHECK FAILED: {what} {detail}", file=sys.stderr)


def wait(predicate, seconds=10.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = predicate()
            if value:
                return value
        except gi.repository.GLib.GError:
            pass
        time.sleep(0.1)
    return None


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def walk(node):
    yield node
    for child in children(node):
        if child is not None:
            yield from walk(child)


def states(node):
    s = node.get_state_set()
    return {st for st in (Atspi.StateType.SELECTED, Atspi.StateType.CHECKED,
                          Atspi.StateType.PRESSED, Atspi.StateType.FOCUSED) if s.contains(st)}


def app():
    desktop = Atspi.get_desktop(0)
    for a in children(desktop):
        if a is not None and a.get_name() == "pindoble":
            return a
    return None


def text_of(node):
    return node.get_text(0, node.get_character_count())


def main():
    sheet1, sheet2 = sys.argv[1], sys.argv[2]
    application = wait(app)
    if application is None:
        check(False, "the program is on the accessibility bus")
        return 1
    frames = [c for c in children(application) if c.get_role() == Atspi.Role.FRAME]
    check(len(frames) == 1 and frames[0].get_name() == "Pindoble v1.1", "the window is a frame named by its title",
          [(c.get_role_name(), c.get_name()) for c in children(application)])
    nodes = list(walk(application))

    lists = [n for n in nodes if n.get_role() == Atspi.Role.PAGE_TAB_LIST]
    check(len(lists) == 1 and lists[0].get_name() == "Sheets", "one page-tab list named Sheets",
          [n.get_name() for n in lists])
    if not lists:
        return 1
    tab_list = lists[0]
    tabs = [c for c in children(tab_list) if c.get_role() == Atspi.Role.PAGE_TAB]
    check([t.get_name() for t in tabs] == ["0", "1", "2"], "a page tab per sheet, named by its caption",
          [t.get_name() for t in tabs])
    check([Atspi.StateType.SELECTED in states(t) for t in tabs] == [False, True, False],
          "the shown sheet's tab alone is selected")

    # What is on the screen; the find field is there only after Ctrl+F.
    editors = [n for n in nodes if n.get_role() == Atspi.Role.TEXT
               and n.get_state_set().contains(Atspi.StateType.SHOWING)]
    check(len(editors) == 1 and editors[0].get_name() == "Note, sheet 1, 2 of 3",
          "the editor is labelled with the sheet it shows", [(n.get_name()) for n in editors])
    if editors:
        check(text_of(editors[0]) == sheet1, "the editor holds sheet 1", repr(text_of(editors[0])))

    # Screen readers speak a check box with its state, and its state when it flips.
    switches = {n.get_name(): n for n in nodes
                if n.get_role() == Atspi.Role.CHECK_BOX and n.get_name() in ("On top", "Title", "Keep")}
    check(sorted(switches) == ["Keep", "On top", "Title"], "the three switches are check boxes named by caption",
          sorted(switches))
    on = {name: Atspi.StateType.CHECKED in states(n) for name, n in switches.items()}
    check(on == {"On top": False, "Title": True, "Keep": True}, "each switch tells its on/off state", on)

    buttons = {n.get_name() for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON}
    for name in ("New", "Close", "Load", "Save", "Smaller font", "Font", "Larger font", "Exit"):
        check(name in buttons, f"a button named {name!r}")

    # The tree in screen order: the strip above the bar, the bar's controls
    # left to right as they are drawn.
    bars = [n.get_parent() for n in nodes if n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "New"]
    if bars:
        bar = bars[0]
        # What is on the screen: the find field stands in the bar only after Ctrl+F.
        in_bar = [c for c in children(bar) if c.get_state_set().contains(Atspi.StateType.SHOWING)]
        check([c.get_name() for c in in_bar] == ["On top", "Title", "Keep", "New", "Close", "Load", "Save",
                                                 "Smaller font", "Font", "Larger font", "Exit"],
              "the bar's controls in screen order", [c.get_name() for c in in_bar])
        lefts = [c.get_extents(Atspi.CoordType.SCREEN).x for c in in_bar]
        check(lefts == sorted(lefts), "each control of the bar right of the one before", lefts)
        body = children(bar.get_parent())
        check([c.get_role() for c in body] == [Atspi.Role.PAGE_TAB_LIST, bar.get_role()] and body[1] == bar,
              "the sheets' strip before the bar", [(c.get_role_name(), c.get_name()) for c in body])

    # What each control does and its keys, as its tooltip says.
    descriptions = {n.get_name(): n.get_description() for n in nodes
                    if n.get_role() in (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.PAGE_TAB_LIST)}
    for name, keys in (("New", "(Ctrl+N)"), ("Close", "(Ctrl+W)"), ("Load", "(Ctrl+O)"), ("Save", "(Ctrl+S)"),
                       ("Smaller font", "(Ctrl+minus)"), ("Larger font", "(Ctrl+plus)"),
                       ("Sheets", "(Ctrl+PageDown)")):
        check(keys in descriptions.get(name, ""), f"{name!r} describes its keys {keys}", descriptions.get(name))
    for name in ("Font", "Exit", "On top", "Title", "Keep"):
        check(descriptions.get(name, "") != "", f"{name!r} describes what it does")

    # A screen reader's "activate" on tab 2: the sheet is switched as by a click.
    tabs[2].do_action(0)
    check(wait(lambda: Atspi.StateType.SELECTED in states(tabs[2])) is not None, "tab 2 selected by its action")
    check(Atspi.StateType.SELECTED not in states(tabs[1]), "tab 1 no longer selected")
    # The focused editor comes back as a new object under its new name, which
    # is what makes a screen reader speak it: look it up again.
    def editor():
        found = [n for n in walk(application) if n.get_role() == Atspi.Role.TEXT
                 and n.get_state_set().contains(Atspi.StateType.SHOWING)]
        return found[0] if len(found) == 1 else None

    shown = wait(lambda: (e := editor()) and e.get_name() == "Note, sheet 2, 3 of 3" and e)
    check(shown is not None, "the editor's name tells sheet 2", editor() and editor().get_name())
    if shown:
        check(text_of(shown) == sheet2, "the editor shows sheet 2 after the action", repr(text_of(shown)))

    if "On top" in switches:
        switches["On top"].do_action(0)
        check(wait(lambda: Atspi.StateType.CHECKED in states(switches["On top"])) is not None,
              "On top reads as on after its action")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
