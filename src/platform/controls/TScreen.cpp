/*
 * Reports screen sizes from Qt and the live state of the mouse. Each mouse reader asks its
 * replaceable probe first and X11 next; only the button reader has a further fallback, in Qt.
 */
#include "TScreen.h"

#include <QGuiApplication>
#include <QScreen>
#include <utility>

#include "x11_support.h"

namespace Screen {
int Width() {
  auto* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().width() : 0;
}
int Height() {
  auto* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().height() : 0;
}
std::vector<QRect> AvailableAreas() {
  std::vector<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
  return areas;
}
std::vector<QRect> Geometries() {
  std::vector<QRect> rects;
  for (const QScreen* screen : QGuiApplication::screens()) rects.push_back(screen->geometry());
  return rects;
}
}  // namespace Screen

namespace {
// Built on the first call, so a probe can be set even while other static objects are still being
// initialised.
std::function<bool()>& Probe() {
  static std::function<bool()> probe;
  return probe;
}
}  // namespace

void SetLeftMouseButtonProbe(std::function<bool()> probe) { Probe() = std::move(probe); }

namespace {
std::function<std::optional<QPoint>()>& PointerProbe() {
  static std::function<std::optional<QPoint>()> probe;
  return probe;
}
}  // namespace

void SetMousePointerProbe(std::function<std::optional<QPoint>()> probe) { PointerProbe() = std::move(probe); }

std::optional<QPoint> MousePointerOnScreen() {
  if (PointerProbe()) return PointerProbe()();
  return X11PointerPosition();
}

bool LeftMouseButtonDown() {
  if (Probe()) return Probe()();
  // The server's state, not the one recorded with a queued event.
  if (auto down = X11LeftButtonDown()) return *down;
  // Reached only when X11 gave no answer, since the test above asks for a value, not for a pressed
  // button. Qt's record changes only as events are processed.
  return QGuiApplication::mouseButtons() & Qt::LeftButton;
}
