/*
 * Pins down the number and text rules of the measures: scaling with rounding, the overflow test
 * that goes with it, font sizes to pixel heights and back, the title taken from a program's path,
 * and the closing full stop. The font tests rest on the same rounding that the MulDiv tables fix,
 * since a size has to survive the way there and back.
 */
#include <gtest/gtest.h>

#include "measures.h"

namespace {

// 7 * 96 / 72 is 9.33 and gives 9, while 3 * 1 / 2 is 1.5 and gives 2, or -2 when one factor is
// negative. A zero divisor gives -1. In the last row the product exceeds 32 bits though the result
// fits.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {7, 96, 72, 9},     {8, 96, 72, 11},   {-9, 72, 96, -7},  {-11, 72, 96, -8}, {3, 1, 2, 2},
      {-3, 1, 2, -2},     {5, 1, 2, 3},      {1, 1, 3, 0},      {2, 1, 3, 1},      {0, 96, 72, 0},
      {-1, 96, 72, -1},   {7, 120, 72, 12},  {1, 1, 0, -1},     {3, -1, 2, -2},
      {2147483647, 2, 2, 2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// Where MulDiv's -1 means "no result", not a result of -1.
TEST(MulDiv, OverflowIsToldApartFromMinusOne) {
  // The rounded quotient decides, not the product: 1610612735 * 96 / 72 is 2147483646.67, which
  // rounds to the largest int and still fits. The smallest int is written as -2147483647 - 1
  // because 2147483648 alone is no int.
  struct Case {
    int a, b, c;
    bool overflows;
  } cases[] = {
      {-1, 96, 72, false},          {1, 1, 0, true},
      {1610612735, 96, 72, false},  {1610612736, 96, 72, true},  // 2147483647 and 2147483648
      {-1610612736, 96, 72, false}, {-1610612737, 96, 72, true}, // -2147483648 and -2147483649
      {2147483647, 96, 72, true},   {-2147483647 - 1, 96, 72, true},
      {2147483647, 2, 2, false},    {-2147483647 - 1, -1, 1, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MulDivOverflows(c.a, c.b, c.c), c.overflows) << c.a << "*" << c.b << "/" << c.c;
    if (c.overflows) {
      EXPECT_EQ(MulDiv(c.a, c.b, c.c), -1) << c.a << "*" << c.b << "/" << c.c;
    }
  }
}

TEST(FontSize, CountsExactlyThroughPixelHeights) {
  EXPECT_EQ(FontSizeToHeight(7, 96), -9);
  EXPECT_EQ(FontHeightToSize(-9, 96), 7);
  EXPECT_EQ(FontSizeToHeight(8, 96), -11);
  EXPECT_EQ(FontHeightToSize(-11, 96), 8);
  // At 72 ppi or more every whole size reads back as set, down through 0 and below.
  for (int ppi : {72, 96, 120, 144})
    for (int size = -40; size <= 200; ++size)
      EXPECT_EQ(FontHeightToSize(FontSizeToHeight(size, ppi), ppi), size) << size << " at " << ppi;
}

// Dots in the directories do not count, and the first letter keeps its case: "pindoble" stays
// lower case. A name that starts with a dot leaves an empty title.
TEST(ApplicationTitle, FileNameCutAtFirstDotLowerAfterFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/pindoble", "pindoble"}, {"pindoble", "pindoble"},       {"./build/PINDOBLE", "Pindoble"},
      {"/opt/My.App.bin", "My"},         {"/x/y/.hidden", ""},            {"Pindoble_D2.exe", "Pindoble_d2"},
  };
  for (auto [path, title] : cases) EXPECT_EQ(ApplicationTitleFromPath(path), title) << path;
}

// The last character's code is compared with 0x2E, the full stop: "-" (0x2D) and ")" (0x29) lie
// below it and get none, "/" (0x2F) and "1" (0x31) lie above.
TEST(FullStopRule, AddedOnlyAfterCharactersAboveTheFullStop) {
  const std::pair<const char*, const char*> cases[] = {
      {"Unable to write to control.ini", "Unable to write to control.ini."},
      {"Ends in a stop.", "Ends in a stop."},
      {"(bracket)", "(bracket)"},
      {"digit 1", "digit 1."},
      {"slash/", "slash/."},
      {"minus-", "minus-"},
      {"", ""},
  };
  for (auto [in, out] : cases) EXPECT_EQ(WithFullStop(in), out) << in;
  // As a signed char the last byte, 0xA9, would be negative and compare below the full stop.
  EXPECT_EQ(WithFullStop("caf\xC3\xA9"), "caf\xC3\xA9.");  // bytes above 0x7F count as above "."
}

}  // namespace
