// For test binaries that build Qt windows: Qt's offscreen platform, and
// nothing of the session they are started from. A caller inside a desktop
// passes its display, its session bus and its theme; reached, they would
// let a test talk to that desktop, and with no bus at all libdbus would
// autolaunch one (dbus-x11), which writes into HOME and outlives the test.
#pragma once

#include <QtGlobal>

inline void UseOffscreenOnly() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SESSION_MANAGER", "QT_QPA_PLATFORMTHEME",
                           "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
                           "AT_SPI_BUS_ADDRESS"})
    qunsetenv(name);
  // A bus address that leads nowhere: no connection, and no autolaunch.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
}
