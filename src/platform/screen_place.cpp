/*
 * Leaves a window alone when one area shows enough of its top edge, and otherwise fits it into a
 * single chosen area. All areas are tried for reachability before any is ranked, so a window is
 * not moved merely because another area holds more of it.
 */
#include "screen_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Squared distance between two rectangles, 0 when they touch or overlap.
std::int64_t Distance2(const QRect& a, const QRect& b) {
  auto gap = [](std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) -> std::int64_t {
    if (hi1 < lo2) return lo2 - hi1;
    if (hi2 < lo1) return lo1 - hi2;
    return 0;
  };
  // Held in 64 bits because a gap of 50000 pixels, squared, no longer fits an int.
  const std::int64_t dx = gap(a.left(), a.right(), b.left(), b.right());
  const std::int64_t dy = gap(a.top(), a.bottom(), b.top(), b.bottom());
  return dx * dx + dy * dy;
}

std::int64_t Overlap(const QRect& a, const QRect& b) {
  const QRect i = a.intersected(b);
  return i.isEmpty() ? 0 : std::int64_t{i.width()} * i.height();
}

}  // namespace

QRect ReachablePlace(const QRect& outer, const std::vector<QRect>& areas) {
  if (areas.empty() || outer.isEmpty()) return outer;
  const QRect topEdge(outer.left(), outer.top(), outer.width(), std::min(outer.height(), kReachableTopHeight));
  for (const QRect& area : areas) {
    const QRect seen = topEdge.intersected(area);
    // A window narrower or lower than the 48 x 24 strip has to show its full width or height
    // instead; otherwise a 30-pixel window could never count as reachable.
    if (seen.width() >= std::min(kReachableTopWidth, outer.width()) && seen.height() >= topEdge.height()) return outer;
  }
  // The area the window lies on most, else the one nearest to it.
  const QRect* nearest = nullptr;
  std::int64_t bestOverlap = 0;
  std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    const std::int64_t overlap = Overlap(outer, area);
    const std::int64_t distance = Distance2(outer, area);
    // Distance counts only until some area overlaps the window; from then on a larger overlap is
    // needed to win. On a tie the earlier area stays.
    if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
      nearest = &area;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  if (!nearest) return outer;
  const QRect& a = *nearest;
  // Shrinking comes first: it keeps the upper bound of each clamp below from falling under the
  // lower one, which std::clamp requires.
  const int width = std::min(outer.width(), a.width());
  const int height = std::min(outer.height(), a.height());
  const int left = std::clamp(outer.left(), a.left(), a.left() + a.width() - width);
  const int top = std::clamp(outer.top(), a.top(), a.top() + a.height() - height);
  return {left, top, width, height};
}
