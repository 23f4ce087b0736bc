/*
 * Runs ReachablePlace over a table of windows and screen areas and compares the whole rectangle
 * that comes back, so an unwanted change of size fails as surely as a wrong place. Windows that
 * should stay are listed with the same rectangle twice.
 */
#include <gtest/gtest.h>

#include "screen_place.h"

namespace {

// A 1920 x 1080 screen with a 30-pixel panel at the bottom, and to its right
// a 1280 x 1024 screen without one.
const QRect kLeftArea(0, 0, 1920, 1050);
const QRect kRightArea(1920, 0, 1280, 1024);

struct Case {
  const char* what;
  std::vector<QRect> areas;
  QRect outer;
  QRect expected;
};

// Each row becomes a test of its own, so one failure does not hide the rows after it.
class ReachablePlaceTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReachablePlaceTest, MovesOnlyWindowsWhoseTopEdgeCannotBeReached) {
  const Case& c = GetParam();
  EXPECT_EQ(ReachablePlace(c.outer, c.areas), c.expected) << c.what;
}

const std::vector<QRect> kOne{kLeftArea};
const std::vector<QRect> kTwo{kLeftArea, kRightArea};

// A window at y 1030 shows rows 1030 to 1049, 20 of the 24 needed, and moves up. Across both
// screens the left one shows 30 columns, too few, but the right one shows 290. Below both, the
// gaps are 1060 - 1049 = 11 and 1060 - 1023 = 37, so the first area wins. At y 1010 the second
// shows 14 rows of the window, the first none, and it moves to 1024 - 190 = 834. A window too
// large for the screen keeps its size as long as its top edge can be reached.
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

}  // namespace
