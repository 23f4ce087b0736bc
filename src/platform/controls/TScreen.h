// Stands for the screen object and the live mouse state.
#pragma once

#include <QRect>
#include <functional>
#include <optional>
#include <vector>

namespace Screen {
int Width();   // the primary screen's size in pixels
int Height();
// The areas of all screens that windows may use (without panels and docks).
std::vector<QRect> AvailableAreas();
// The whole rectangles of all screens.
std::vector<QRect> Geometries();
}  // namespace Screen

// Whether the left mouse button is down at this moment (not when an event was queued).
bool LeftMouseButtonDown();

// Tests script the live button state here; an empty function restores the real one.
void SetLeftMouseButtonProbe(std::function<bool()> probe);

// Where the pointer is on the screen at this moment, where the window system
// tells (X11); tests script it with SetMousePointerProbe.
std::optional<QPoint> MousePointerOnScreen();
void SetMousePointerProbe(std::function<std::optional<QPoint>()> probe);
