#!/usr/bin/env python3
"""Prints the name of every showing object of the program's accessible tree,
one a line, as a screen reader would find them.

    a11y_names.py
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from a11y_check import children, walk  # noqa: E402


def main():
    end = time.monotonic() + 10
    while time.monotonic() < end:
        for a in children(Atspi.get_desktop(0)):
            if a is not None and a.get_name() == "pindoble":
                for node in walk(a):
                    if node.get_state_set().contains(Atspi.StateType.SHOWING) and node.get_name():
                        print(node.get_name())
                return 0
        time.sleep(0.1)
    print("the program is not on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
