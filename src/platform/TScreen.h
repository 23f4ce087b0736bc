// Stands for the screen object and the live mouse state.
#pragma once

#include <functional>

namespace Screen {
int Width();   // the primary screen's size in pixels
int Height();
}  // namespace Screen

// Whether the left mouse button is down at this moment (not when an event was queued).
bool LeftMouseButtonDown();

// Tests script the live button state here; an empty function restores the real one.
void SetLeftMouseButtonProbe(std::function<bool()> probe);
