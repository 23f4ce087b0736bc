#!/usr/bin/python3
"""Runs the Orca screen reader as `orca --debug-file LOG` does, without
speech, braille or windows of its own: every string it would speak is in the
log as "SPEECH OUTPUT: '...'". Unlike /usr/bin/orca it runs beside any other
Orca of the same user (a developer's own), so a test never stops theirs.

    orca_logged.py <log file> <preferences folder>
"""
import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)  # read while it runs

from orca import orca  # noqa: E402  (after the debug log is set up)

manager = orca.getSettingsManager()
manager.activate(sys.argv[2], {"enableSpeech": False, "enableBraille": False,
                               "enableBrailleMonitor": False})
sys.exit(orca.main())
