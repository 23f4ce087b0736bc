/*
 * Checks two colour functions against tables of worked values. ContrastRatio has to come within
 * 0.01 of the expected figure, whichever colour is given first; ReadableTextColor has to return
 * exactly the wanted colour or exactly the theme's text colour, depending on the wanted colour's
 * contrast with the base.
 */
#include <gtest/gtest.h>

#include "contrast.h"

namespace {

TEST(ContrastRatio, FollowsTheWcagFormula) {
  struct Case {
    QColor a, b;
    double ratio;
  };
  // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance: white on black is 1.05 /
  // 0.05 = 21, and red, of luminance 0.2126, on white is 1.05 / 0.2626 = 4.0.
  const Case cases[] = {
      {Qt::black, Qt::white, 21.0},
      {Qt::white, Qt::black, 21.0},  // order does not matter
      {Qt::white, Qt::white, 1.0},
      {QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
      {Qt::black, QColor(0x24, 0x24, 0x24), 1.35},
      {QColor(0xFF, 0x00, 0x00), Qt::white, 4.0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString() << " on " << c.b.name().toStdString();
}

TEST(ReadableTextColor, KeepsTheFontColourUnlessBelowThreeToOne) {
  const QColor darkBase(0x24, 0x24, 0x24), darkText(0xEE, 0xEE, 0xEE);
  const QColor lightBase(Qt::white), lightText(Qt::black);
  struct Case {
    const char* what;
    QColor wanted, base, themeText, drawn;
  };
  // The two greys at the end are one step apart per channel and fall on either side of 3, so a
  // small shift of the limit or the formula shows up here.
  const Case cases[] = {
      {"black on a dark theme", Qt::black, darkBase, darkText, darkText},
      {"navy on a dark theme", QColor(0x00, 0x00, 0x80), darkBase, darkText, darkText},
      {"yellow on a dark theme", Qt::yellow, darkBase, darkText, Qt::yellow},
      {"black on a light theme", Qt::black, lightBase, lightText, Qt::black},
      {"red on a light theme (4:1)", Qt::red, lightBase, lightText, Qt::red},
      {"silver on a light theme (1.8:1)", QColor(0xC0, 0xC0, 0xC0), lightBase, lightText, lightText},
      {"grey #949494 on white (3.03:1)", QColor(0x94, 0x94, 0x94), lightBase, lightText, QColor(0x94, 0x94, 0x94)},
      {"grey #959595 on white (2.98:1)", QColor(0x95, 0x95, 0x95), lightBase, lightText, lightText},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableTextColor(c.wanted, c.base, c.themeText), c.drawn) << c.what;
}

}  // namespace
