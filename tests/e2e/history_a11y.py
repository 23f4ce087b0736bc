#!/usr/bin/env python3
"""Prints the name of the control that has the focus in Pindoble's accessible
tree, as a screen reader reads it over AT-SPI ("(none)" when none has).

    history_a11y.py
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from a11y_check import walk  # noqa: E402


def main():
    desktop = Atspi.get_desktop(0)
    for app in (desktop.get_child_at_index(i) for i in range(desktop.get_child_count())):
        if app is None or app.get_name() != "pindoble":
            continue
        for node in walk(app):
            if node.get_state_set().contains(Atspi.StateType.FOCUSED):
                print(node.get_name())
                return 0
    print("(none)")
    return 0


sys.exit(main())
