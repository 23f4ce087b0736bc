// Where a window goes so that the user can still reach its top edge.
#pragma once

#include <QRect>
#include <vector>

// How much of the window's top edge (its title bar, or its top rows without
// one) a screen must show for the window to count as reachable.
inline constexpr int kReachableTopWidth = 48;
inline constexpr int kReachableTopHeight = 24;

// The outer rectangle itself when some screen area shows at least 48 x 24
// pixels of its top edge; otherwise moved to the nearest place inside the
// nearest area, keeping its size where it fits and shrunk to the area where
// it does not. No areas: the rectangle as given.
QRect ReachablePlace(const QRect& outer, const std::vector<QRect>& areas);
