/*
 * Checks the title band's geometry with plain numbers and no window: the band's height and frame,
 * the places of its parts, and the edges a press takes hold of. The expected values spell out the
 * margins, gaps and sizes that title_band.cpp keeps as constants, so a change to one of those has
 * to be made here too.
 */
#include <gtest/gtest.h>

#include "title_band.h"

namespace {

// The height is the word's plus 10, but at least 24: a word of 14 still gives 24 and one of 15 is
// the first to raise it.
TEST(TitleBand, HeightFitsTheWordAndNeverFallsBelowATitleBar) {
  const std::pair<int, int> cases[] = {{0, 24}, {14, 24}, {15, 25}, {21, 31}};
  for (const auto& [word, band] : cases) EXPECT_EQ(TitleBandHeight(word), band) << word;
  // QMargins takes left, top, right, bottom, so the band's height comes second.
  EXPECT_EQ(TitleBandFrame(24), QMargins(4, 24, 4, 4));
}

// A 24 px band: buttons 18 px square, 3 px from the band's edges, 2 px apart;
// the caption from 16 px after the lettering to 16 px before the buttons.
TEST(TitleBand, PartsFromLeftToRight) {
  struct Case {
    const char* name;
    int width;
    int letteringEnd;
    QRect caption;
  };
  // At width 300 the minimise button starts at 300 - 3 - 54 - 4 = 239, so the caption must end
  // before 223. Lettering up to 183 starts it at 199 and leaves 24 pixels, the least that is
  // shown; one pixel more leaves 23 and no caption. Without lettering the icon's end, 24, takes
  // its place.
  const Case cases[] = {
      // close 659..676, maximise 639..656, minimise 619..636
      {"wide, lettered", 680, 300, QRect(316, 0, 619 - 16 - 316, 24)},
      {"nothing lettered yet: after the icon", 680, 0, QRect(24 + 16, 0, 619 - 16 - 40, 24)},
      {"just room for the caption", 300, 300 - 3 - 3 * 18 - 2 * 2 - 16 - 24 - 16, QRect(199, 0, 24, 24)},
      {"no room left", 300, 300 - 3 - 3 * 18 - 2 * 2 - 16 - 23 - 16, QRect()},
      {"lettering past the buttons", 200, 250, QRect()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TitleBandLayout l = LayOutTitleBand(c.width, 24, c.letteringEnd);
    EXPECT_EQ(l.close, QRect(c.width - 3 - 18, 3, 18, 18));
    EXPECT_EQ(l.maximise, QRect(c.width - 3 - 2 * 18 - 2, 3, 18, 18));
    EXPECT_EQ(l.minimise, QRect(c.width - 3 - 3 * 18 - 4, 3, 18, 18));
    EXPECT_EQ(l.icon, QRect(8, 4, 16, 16));
    EXPECT_EQ(l.letteringRight, l.minimise.left() - 2);
    EXPECT_EQ(l.caption, c.caption);
    // The word starts at 32: the icon ends before it.
    EXPECT_LT(l.icon.right(), 32);
    // A caption without room is QRect(), whose left is 0, so the first bound would fail for it.
    if (!l.caption.isEmpty()) {
      EXPECT_GE(l.caption.left(), c.letteringEnd + 16);
      EXPECT_LE(l.caption.right(), l.minimise.left() - 16);
    }
  }
}

// An edge is 4 pixels deep, but near a corner it also takes the neighbouring side along 16 pixels:
// at (2, 15) the left edge is hit and y is below 16, so the top joins in. The band is 24 high, yet
// just its rows 0 to 3 size the window; the rest has to stay free of sizing.
TEST(TitleBand, EdgesAndCornersTakeHoldOfTheirSides) {
  const QMargins frame(4, 24, 4, 4);
  constexpr int W = 300, H = 200;
  struct Case {
    const char* name;
    int x, y;
    int edges;
  };
  const Case cases[] = {
      {"inside the client area", 150, 100, 0},
      {"on the band, below its top rows", 150, 10, 0},
      {"band's top rows", 150, 0, Qt::TopEdge},
      {"band's top rows, last one", 150, 3, Qt::TopEdge},
      {"below them", 150, 4, 0},
      {"left edge", 0, 100, Qt::LeftEdge},
      {"left edge, inner pixel", 3, 100, Qt::LeftEdge},
      {"right edge", W - 1, 100, Qt::RightEdge},
      {"right edge, inner pixel", W - 4, 100, Qt::RightEdge},
      {"just inside", W - 5, 100, 0},
      {"bottom edge", 150, H - 1, Qt::BottomEdge},
      {"top-left corner", 0, 0, Qt::TopEdge | Qt::LeftEdge},
      {"left edge near the top", 2, 15, Qt::TopEdge | Qt::LeftEdge},
      {"top edge near the right", W - 15, 1, Qt::TopEdge | Qt::RightEdge},
      {"bottom-right corner", W - 1, H - 1, Qt::BottomEdge | Qt::RightEdge},
      {"bottom edge near the left", 10, H - 2, Qt::BottomEdge | Qt::LeftEdge},
      {"outside", -1, 100, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SizingEdgesAt(c.x, c.y, W, H, frame), c.edges) << c.name;
  // Without the band and edges (Title off) nothing sizes the window.
  EXPECT_EQ(SizingEdgesAt(0, 0, W, H, QMargins()), 0);
}

}  // namespace
