/*
 * Switches are placed from the left edge and buttons from the right, sharing the width left
 * between them.
 */
#include "bar_layout.h"

#include <algorithm>

// Growth above 7 is halved, rounding down: 12 gives 9.
int SwitchFontSize(int s) { return s <= 7 ? s : (s - 7) / 2 + 7; }

BarLayout ComputeBarLayout(int windowFontSize, int barWidth, const BarMeasures& m) {
  BarLayout l{};
  l.switchFontSize = SwitchFontSize(windowFontSize);
  l.barHeight = m.textHeight + 12;
  l.controlHeight = std::max(0, l.barHeight - 8);

  l.switchWidth = std::max(0, m.switchWidth);
  l.switchLeft[0] = 6;
  l.switchLeft[1] = l.switchLeft[0] + l.switchWidth + 2;
  l.switchLeft[2] = l.switchLeft[1] + l.switchWidth + 2;

  // A control holds no negative width, and later buttons copy Button1's.
  const int share = std::max(0, (barWidth - 3 * l.switchWidth - 17) / 7);
  l.buttonWidth = {share, share, share, share, share / 2, share, share / 2, share};
  // Six full and two half buttons make seven shares: width 320 with switches of 50 gives share 21
  // and a first left of 169.
  l.buttonLeft[0] = barWidth - 7 * share - 4;
  for (int i = 1; i < 8; ++i) l.buttonLeft[i] = l.buttonLeft[i - 1] + l.buttonWidth[i - 1];

  l.shortCaptions = share < m.closeWidth + 4;
  return l;
}
