/*
 * Runs ReachablePlace and LargestClientSize over tables of screens and windows. The parameterised
 * suite covers ordinary places, held as QRects and handed over as four numbers, with no result
 * read as the window staying put. A second table calls the same function with numbers at the ends
 * of int and tells no result apart from a place. Both tables draw on the same two screen areas.
 */
#include <gtest/gtest.h>

#include <climits>

#include "screen_place.h"

namespace {

// A 1920 x 1080 screen with a 30-pixel panel at the bottom, and to its right
// a 1280 x 1024 screen without one.
const QRect kLeftArea(0, 0, 1920, 1050);
// QRect's right() and bottom() are inclusive: the left area ends at x 1919 and y 1049, this one at
// x 3199 and y 1023. They meet without a gap but have different bottoms, which decides the cases
// below the screens.
const QRect kRightArea(1920, 0, 1280, 1024);

// Both rectangles are given as left, top, width, height; a window that should stay has the same
// one twice.
struct Case {
  const char* what;
  std::vector<QRect> areas;
  QRect outer;
  QRect expected;
};

class ReachablePlaceTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReachablePlaceTest, MovesOnlyWindowsWhoseTopEdgeCannotBeReached) {
  const Case& c = GetParam();
  const QRect& o = c.outer;
  // value_or turns "leave it where it is" into the outer rectangle, so this suite cannot tell no
  // result from a result equal to the old place; the table of far edges below does.
  EXPECT_EQ(ReachablePlace(o.left(), o.top(), o.width(), o.height(), c.areas).value_or(o), c.expected) << c.what;
}

const std::vector<QRect> kOne{kLeftArea};
const std::vector<QRect> kTwo{kLeftArea, kRightArea};

// The pairs around 48 pixels count columns: from x 1873 the screen still shows 1920 - 1873 = 47 of
// them, from 1872 it shows 48; on the left, -272 + 320 = 48. A moved window ends flush with the
// area: 1920 - 320 = 1600 and 1050 - 190 = 860.
INSTANTIATE_TEST_SUITE_P(
    Places, ReachablePlaceTest,
    ::testing::Values(
        Case{"fully on the screen", kOne, {100, 100, 320, 190}, {100, 100, 320, 190}},
        Case{"on a second screen that is gone", kOne, {3000, 2000, 320, 190}, {1600, 860, 320, 190}},
        Case{"far to the left", kOne, {-2000, 100, 320, 190}, {0, 100, 320, 190}},
        Case{"47 pixels of the top edge left", kOne, {1873, 500, 320, 190}, {1600, 500, 320, 190}},
        Case{"48 pixels of the top edge left", kOne, {1872, 500, 320, 190}, {1872, 500, 320, 190}},
        Case{"48 pixels left at the left side", kOne, {-272, 500, 320, 190}, {-272, 500, 320, 190}},
        Case{"title bar above the screen", kOne, {200, -30, 320, 190}, {200, 0, 320, 190}},
        Case{"one row of the title bar above the screen", kOne, {200, -1, 320, 190}, {200, 0, 320, 190}},
        Case{"only the bottom rows show", kOne, {200, 1040, 320, 190}, {200, 860, 320, 190}},
        Case{"under the bottom panel", kOne, {200, 1030, 320, 190}, {200, 860, 320, 190}},
        Case{"larger than the screen and off it", kOne, {3000, 0, 2500, 1200}, {0, 0, 1920, 1050}},
        Case{"larger than the screen, top edge on it", kOne, {-100, 0, 2500, 1200}, {-100, 0, 2500, 1200}},
        Case{"on the second screen", kTwo, {2000, 100, 320, 190}, {2000, 100, 320, 190}},
        Case{"across both screens", kTwo, {1890, 100, 320, 190}, {1890, 100, 320, 190}},
        Case{"right of the second screen", kTwo, {3300, 100, 320, 190}, {2880, 100, 320, 190}},
        Case{"below both screens, nearer the first", kTwo, {1800, 1060, 320, 190}, {1600, 860, 320, 190}},
        Case{"mostly on the second screen, top edge below it", kTwo, {2500, 1010, 320, 190}, {2500, 834, 320, 190}},
        Case{"narrower than 48 pixels, wholly shown", kOne, {100, 100, 30, 100}, {100, 100, 30, 100}},
        Case{"no screens known", {}, {3000, 2000, 320, 190}, {3000, 2000, 320, 190}}));

// Places read from the settings may put an edge beyond the range of int,
// where a QRect wraps and reads as empty, so the window would stay off every
// screen.
TEST(ReachablePlace, EdgesBeyondTheRangeOfInt) {
  // The areas are held by reference to kOne and kTwo, which outlive the table. The place is kept
  // as separate ints because a QRect could not hold these right and bottom edges.
  struct Far {
    const char* what;
    const std::vector<QRect>& areas;
    int left, top, width, height;
    std::optional<QRect> expected;
  };
  // The largest place lands in the lower right corner of the second area: 1920 + 1280 - 320 = 2880
  // and 1024 - 190 = 834. Each side shrinks by itself: just past the screen, the width falls to
  // 1920 while the height stays 190. An empty window gives no result even when it is off the
  // screens.
  const Far cases[] = {
      {"largest place", kTwo, INT_MAX, INT_MAX, 320, 190, QRect(2880, 834, 320, 190)},
      {"largest place and size", kTwo, INT_MAX, INT_MAX, 32767, 32767, QRect(1920, 0, 1280, 1024)},
      {"smallest place", kTwo, INT_MIN, INT_MIN, 320, 190, QRect(0, 0, 320, 190)},
      {"largest size, top edge on the screen", kOne, 100, 100, INT_MAX, INT_MAX, std::nullopt},
      {"largest size just past the screen", kOne, 1921, 0, INT_MAX, 190, QRect(0, 0, 1920, 190)},
      {"empty", kOne, INT_MAX, INT_MAX, 0, 0, std::nullopt},
  };
  for (const Far& c : cases)
    EXPECT_EQ(ReachablePlace(c.left, c.top, c.width, c.height, c.areas), c.expected) << c.what;
}

// Gaps and offsets between screens count: the second pair reaches to 1920 + 1280 = 3200 across and
// 200 + 1024 = 1224 down. A screen left of the origin adds its width as well. The limit holds for
// each side separately, so 40000 x 20000 loses only width.
TEST(LargestClientSize, TheRectangleAroundAllScreensAtMostX11sLimit) {
  EXPECT_EQ(LargestClientSize({QRect(0, 0, 1920, 1080)}), QSize(1920, 1080));
  EXPECT_EQ(LargestClientSize({QRect(0, 0, 1920, 1080), QRect(1920, 200, 1280, 1024)}), QSize(3200, 1224));
  EXPECT_EQ(LargestClientSize({QRect(-1280, 0, 1280, 1024), QRect(0, 0, 1920, 1080)}), QSize(3200, 1080));
  EXPECT_EQ(LargestClientSize({QRect(0, 0, 40000, 20000)}), QSize(32767, 20000));
  EXPECT_EQ(LargestClientSize({}), QSize(32767, 32767));
}

}  // namespace
