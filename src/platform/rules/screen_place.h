// Where a window goes so that the user can still reach its top edge.
#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

// X11 holds window places and sizes in 16 bits: no window is larger, and a
// place lies between -(this + 1) and this.
inline constexpr int kX11MaxCoordinate = 32767;

// How much of the window's top edge (its title bar, or its top rows without
// one) a screen must show for the window to count as reachable.
inline constexpr int kReachableTopWidth = 48;
inline constexpr int kReachableTopHeight = 24;

// For the outer rectangle at left, top of the given size: nothing when some
// screen area shows at least 48 x 24 pixels of its top edge (it stays where
// it is); otherwise the nearest place inside the nearest area, keeping the
// size where it fits and shrunk to the area where it does not. No areas:
// nothing. Taken as numbers, not a QRect, since a place read from the
// settings may put the right or bottom edge beyond the range of int.
std::optional<QRect> ReachablePlace(int left, int top, int width, int height, const std::vector<QRect>& areas);

// The largest client size a window may take: the size of the rectangle
// around all screens, at most kX11MaxCoordinate each way; that alone when
// no screen is known.
QSize LargestClientSize(const std::vector<QRect>& screens);
