// The button bar's arithmetic: from the window font's size, three text
// measures and the bar's width to every size, place and caption set.
#pragma once

#include <array>

struct BarMeasures {
  int textHeight;   // one line of the window font ("Caption")
  int switchWidth;  // "On top " in the window font
  int closeWidth;   // "Close" in the window font
};

struct BarLayout {
  int switchFontSize;
  int barHeight;
  int controlHeight;  // buttons, switches and tabs
  std::array<int, 3> switchLeft;
  int switchWidth;
  std::array<int, 8> buttonLeft;   // bar order: New, Close, Load, Save, -, Font, +, Exit
  std::array<int, 8> buttonWidth;  // as the buttons hold them: never negative
  bool shortCaptions;
};

int SwitchFontSize(int windowFontSize);
BarLayout ComputeBarLayout(int windowFontSize, int barWidth, const BarMeasures& m);

inline constexpr std::array<const char*, 8> kFullCaptions = {"New", "Close", "Load", "Save", "-", "Font", "+", "Exit"};
inline constexpr std::array<const char*, 8> kShortCaptions = {"N", "C", "L", "S", "-", "F", "+", "X"};
