// The colours a setting can name: plain ones as written (blue, green, red
// from the high byte down), system ones as the desktop's palette shows them,
// so that a dark scheme gives dark system colours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <cstdint>

#include "TFont.h"

namespace {

TEST(Colors, PlainColoursAreBlueGreenRed) {
  EXPECT_EQ(ColorToQColor(0x000000FF), QColor(255, 0, 0));
  EXPECT_EQ(ColorToQColor(0x0000FF00), QColor(0, 255, 0));
  EXPECT_EQ(ColorToQColor(0x00FF0000), QColor(0, 0, 255));
  EXPECT_EQ(ColorToQColor(0x00204080), QColor(0x80, 0x40, 0x20));
}

TEST(Colors, SystemColoursFollowThePalette) {
  // A palette in which every role has a colour of its own, none of them Qt's
  // defaults, so each system colour can only match its own role.
  const QPalette before = QApplication::palette();
  QPalette scheme;
  for (int role = 0; role < QPalette::NColorRoles; ++role) {
    const auto r = static_cast<QPalette::ColorRole>(role);
    scheme.setColor(QPalette::All, r, QColor::fromHsv(role * 360 / QPalette::NColorRoles, 200, 40 + role * 8));
  }
  QApplication::setPalette(scheme);
  const struct {
    const char* name;
    std::uint32_t value;
    QPalette::ColorRole role;
  } rows[] = {
      {"clWindow", 0xFF000005, QPalette::Base},
      {"clWindowText", 0xFF000008, QPalette::WindowText},
      {"clHighlight", 0xFF00000D, QPalette::Highlight},
      {"clHighlightText", 0xFF00000E, QPalette::HighlightedText},
      {"clBtnFace", 0xFF00000F, QPalette::Button},
      {"clBtnShadow", 0xFF000010, QPalette::Dark},
      {"clGrayText", 0xFF000011, QPalette::PlaceholderText},
      {"clBtnText", 0xFF000012, QPalette::ButtonText},
      {"clBtnHighlight", 0xFF000014, QPalette::Light},
      {"cl3DDkShadow", 0xFF000015, QPalette::Shadow},
      {"cl3DLight", 0xFF000016, QPalette::Midlight},
      {"clInfoText", 0xFF000017, QPalette::ToolTipText},
      {"clInfoBk", 0xFF000018, QPalette::ToolTipBase},
      // Those without a role of their own, and clNone and clDefault, draw as text.
      {"clActiveCaption", 0xFF000002, QPalette::WindowText},
      {"clNone", 0x1FFFFFFF, QPalette::WindowText},
      {"clDefault", 0x20000000, QPalette::WindowText},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ColorToQColor(static_cast<std::int32_t>(row.value)), scheme.color(row.role)) << row.name;
  }
  QApplication::setPalette(before);
}

}  // namespace
