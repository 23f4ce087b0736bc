/*
 * Pins down the pixel geometry ComputeBarLayout gives for a font size, a bar width and a set of
 * measures: three switches from the left edge, eight buttons up to the right end. The switches
 * keep their measured width, while the buttons share what is left in seven equal parts, so a
 * narrower bar squeezes only the buttons. The tests go from a roomy bar through the caption
 * threshold to widths with no room at all.
 */
#include <gtest/gtest.h>

#include "bar_layout.h"

namespace {

// The 30 returns as the switch width and the 24 sets the caption threshold; expected numbers using
// this constant depend on both.
const BarMeasures kExample{11, 30, 24};

TEST(BarLayout, FourHundredPixelBarKeepsFullCaptions) {
  const BarLayout l = ComputeBarLayout(7, 400, kExample);
  EXPECT_EQ(l.barHeight, 23);
  EXPECT_EQ(l.controlHeight, 15);
  EXPECT_EQ(l.switchWidth, 30);
  EXPECT_EQ(l.switchLeft, (std::array<int, 3>{6, 38, 70}));
  EXPECT_EQ(l.buttonLeft, (std::array<int, 8>{109, 150, 191, 232, 273, 293, 334, 354}));
  // Six buttons take a full share, the fifth and seventh half of one: (400 - 90 - 17) / 7 = 41,
  // halved to 20.
  EXPECT_EQ(l.buttonWidth, (std::array<int, 8>{41, 41, 41, 41, 20, 41, 20, 41}));
  // Two halves of 20 lose a pixel of the odd share, so the row ends at 395, not 396.
  EXPECT_EQ(l.buttonLeft[7] + l.buttonWidth[7], 395);
  EXPECT_FALSE(l.shortCaptions);
}

TEST(BarLayout, HundredFiftyPixelBarShortensCaptions) {
  const BarLayout l = ComputeBarLayout(7, 150, kExample);
  EXPECT_EQ(l.buttonWidth[0], 6);
  EXPECT_EQ(l.buttonLeft[0], 104);
  EXPECT_EQ(l.buttonWidth[4], 3);
  EXPECT_EQ(l.buttonWidth[6], 3);
  EXPECT_EQ(l.buttonLeft[7] + l.buttonWidth[7], 146);
  EXPECT_TRUE(l.shortCaptions);
}

TEST(BarLayout, CaptionsFlipOnePixelBelowCloseWidthPlusFour) {
  // Button width = (bar - 90 - 17) / 7; 28 = 24 + 4 needs a bar of 303.
  EXPECT_FALSE(ComputeBarLayout(7, 303, kExample).shortCaptions);
  EXPECT_EQ(ComputeBarLayout(7, 303, kExample).buttonWidth[0], 28);
  EXPECT_TRUE(ComputeBarLayout(7, 302, kExample).shortCaptions);
  EXPECT_EQ(ComputeBarLayout(7, 302, kExample).buttonWidth[0], 27);
}

struct NarrowCase {
  int barWidth;
};
class NarrowBar : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(NarrowBar, ButtonsShrinkToNothingAtTheRightEnd) {
  const int bar = GetParam().barWidth;
  const BarLayout l = ComputeBarLayout(7, bar, kExample);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(l.buttonWidth[i], 0) << i;
    // Even a bar of -50 follows this, giving -54.
    EXPECT_EQ(l.buttonLeft[i], bar - 4) << i;
  }
  EXPECT_TRUE(l.shortCaptions);
  EXPECT_EQ(l.switchLeft, (std::array<int, 3>{6, 38, 70}));  // the switch row keeps its place
}
// Dividends from -6 to 6 give 0; -7 and below would be negative.
INSTANTIATE_TEST_SUITE_P(Widths, NarrowBar, ::testing::Values(NarrowCase{113}, NarrowCase{107}, NarrowCase{101},
                                                              NarrowCase{100}, NarrowCase{20}, NarrowCase{0},
                                                              NarrowCase{-50}));

TEST(BarLayout, SwitchFontSizeGrowsAtHalfTheRate) {
  // Up to 7 the size is unchanged; above, it is 7 + (window - 7) / 2 rounded down, so 10 gives 8.
  const std::pair<int, int> cases[] = {{7, 7}, {6, 6}, {0, 0}, {-5, -5}, {8, 7}, {9, 8},
                                       {10, 8}, {11, 9}, {12, 9}, {13, 10}, {14, 10}, {27, 17}};
  for (auto [window, sw] : cases) EXPECT_EQ(SwitchFontSize(window), sw) << window;
  EXPECT_EQ(ComputeBarLayout(12, 400, kExample).switchFontSize, 9);
}

TEST(BarLayout, RemainderOfTheShareWidensTheGapBeforeNew) {
  // (517 - 3 * 37 - 17) / 7 = 55 rest 4: the switch row ends at 6 + 3 * 37 + 2 * 2 = 121,
  // New starts at 517 - 7 * 55 - 4 = 128, a gap of 3 plus the rest.
  const BarLayout l = ComputeBarLayout(9, 517, {14, 37, 30});
  EXPECT_EQ(l.switchLeft, (std::array<int, 3>{6, 45, 84}));
  EXPECT_EQ(l.buttonWidth[0], 55);
  EXPECT_EQ(l.buttonLeft[0], 128);
  EXPECT_EQ(l.buttonLeft[0] - (l.switchLeft[2] + l.switchWidth), 7);
}

}  // namespace
