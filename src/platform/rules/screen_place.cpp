/*
 * Decides where a window must go so that its top edge can be seen, and how large a client area may
 * be. ReachablePlace first looks for an area that already shows enough of the top edge; failing
 * that, it picks the area with the most overlap, or the nearest, then shrinks and shifts the
 * window into it. Sums on edges are done in 64 bits through Box.
 */
#include "screen_place.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// A rectangle in 64 bits, so that edges far off every screen add up right.
struct Box {
  std::int64_t left, top, right, bottom;  // right and bottom exclusive
  // Built from the width and height because QRect's own right() and bottom() are inclusive, one
  // less than needed here.
  explicit Box(const QRect& r)
      : left(r.left()), top(r.top()), right(std::int64_t{r.left()} + r.width()),
        bottom(std::int64_t{r.top()} + r.height()) {}
  Box(std::int64_t l, std::int64_t t, std::int64_t w, std::int64_t h) : left(l), top(t), right(l + w), bottom(t + h) {}
};

// Squared distance between two rectangles, 0 when they touch or overlap.
double Distance2(const Box& a, const Box& b) {
  // Ends are exclusive: a span ending at 100 and one starting at 100 are 1 apart, the step from
  // pixel 99 to 100.
  auto gap = [](std::int64_t lo1, std::int64_t hi1, std::int64_t lo2, std::int64_t hi2) -> double {
    if (hi1 <= lo2) return static_cast<double>(lo2 - hi1 + 1);
    if (hi2 <= lo1) return static_cast<double>(lo1 - hi2 + 1);
    return 0;
  };
  const double dx = gap(a.left, a.right, b.left, b.right);
  const double dy = gap(a.top, a.bottom, b.top, b.bottom);
  return dx * dx + dy * dy;
}

std::int64_t Overlap(const Box& a, const Box& b) {
  const std::int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const std::int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

// nullopt means there is nothing to move: the place is already reachable, the size is not
// positive, or no usable area is known.
std::optional<QRect> ReachablePlace(int left, int top, int width, int height, const std::vector<QRect>& areas) {
  if (areas.empty() || width <= 0 || height <= 0) return std::nullopt;
  const Box outer(left, top, width, height);
  const Box topEdge(left, top, width, std::min(height, kReachableTopHeight));
  for (const QRect& area : areas) {
    const Box a(area);
    const std::int64_t seenWidth = std::min(topEdge.right, a.right) - std::max(topEdge.left, a.left);
    const std::int64_t seenHeight = std::min(topEdge.bottom, a.bottom) - std::max(topEdge.top, a.top);
    // One area alone must show the full height of the top strip and enough of its width; parts
    // seen on two areas are not added up. A window narrower than the limit must show its whole
    // width.
    if (seenWidth >= std::min(kReachableTopWidth, width) && seenHeight >= topEdge.bottom - topEdge.top)
      return std::nullopt;
  }
  // The area the window lies on most, else the one nearest to it.
  const QRect* nearest = nullptr;
  std::int64_t bestOverlap = 0;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const QRect& area : areas) {
    if (area.isEmpty()) continue;
    const std::int64_t overlap = Overlap(outer, Box(area));
    const double distance = Distance2(outer, Box(area));
    // Distance counts just while no area overlaps; on a tie the earlier area stays.
    if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
      nearest = &area;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  if (!nearest) return std::nullopt;
  const QRect& a = *nearest;
  // Shrunk before the shift, so that the upper bound of each clamp is not below the lower. A width
  // of 800 at left 3000 in an area from 0 to 1920 lands at 1120.
  const int w = std::min(width, a.width());
  const int h = std::min(height, a.height());
  const int l = std::clamp(left, a.left(), a.left() + a.width() - w);
  const int t = std::clamp(top, a.top(), a.top() + a.height() - h);
  return QRect(l, t, w, h);
}

QSize LargestClientSize(const std::vector<QRect>& screens) {
  QRect all;
  // The union is the bounding rectangle, gaps between screens included.
  for (const QRect& s : screens) all |= s;
  if (all.isEmpty()) return {kX11MaxCoordinate, kX11MaxCoordinate};
  return all.size().boundedTo(QSize(kX11MaxCoordinate, kX11MaxCoordinate));
}
