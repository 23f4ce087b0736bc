// Colours as the settings file and the fonts hold them, in 32 bits: 00BBGGRR
// for a colour of its own, FF0000nn for the desktop theme's colour number nn
// (drawn as the theme shows it, so a dark theme gives dark ones), and clNone
// and clDefault, which draw as the window's text.
#pragma once

#include <cstdint>
#include <optional>

using TColor = std::int32_t;

// Channels run from 0 to 255 when RgbOf fills them. The members stand in the reverse of the
// written hex digits, where blue comes first.
struct Rgb {
  int red, green, blue;
};

// Keeps the low eight bits of each channel and does not clamp: 256 becomes 0 and -1 becomes 255.
// RgbColor(255, 128, 0) gives 0x000080FF. The top byte stays zero, which is how RgbOf recognises a
// colour of its own.
constexpr TColor RgbColor(int red, int green, int blue) {
  return static_cast<TColor>((static_cast<std::uint32_t>(red) & 0xFF) |
                             (static_cast<std::uint32_t>(green) & 0xFF) << 8 |
                             (static_cast<std::uint32_t>(blue) & 0xFF) << 16);
}

// A colour of its own as red, green and blue; none for a theme colour or a mark.
constexpr std::optional<Rgb> RgbOf(TColor color) {
  // Theme colours are negative as TColor; the unsigned copy lets the mask and shifts work on plain
  // bits.
  const auto bits = static_cast<std::uint32_t>(color);
  // One test covers the three other kinds: the top byte is FF for theme colours, 1F for clNone and
  // 20 for clDefault.
  if ((bits & 0xFF000000u) != 0) return std::nullopt;
  // The shift binds tighter than the mask, so each byte is moved down first: 0x00F0CAA6 gives red
  // 166, green 202, blue 240.
  return Rgb{static_cast<int>(bits & 0xFF), static_cast<int>(bits >> 8 & 0xFF), static_cast<int>(bits >> 16 & 0xFF)};
}

// Only the low byte of number is kept, so the result cannot run into the marker byte.
// ThemeColor(5) is 0xFF000005, or -16777211 as a signed number, which is how a decimal setting
// would spell it.
constexpr TColor ThemeColor(int number) { return static_cast<TColor>(0xFF000000u | (number & 0xFF)); }

inline constexpr TColor clBlack = 0x00000000;
// Red sits in the lowest byte, so this is red 128, while clNavy below carries the same 0x80 in the
// blue byte.
inline constexpr TColor clMaroon = 0x00000080;
inline constexpr TColor clGreen = 0x00008000;
inline constexpr TColor clOlive = 0x00008080;
inline constexpr TColor clNavy = 0x00800000;
inline constexpr TColor clPurple = 0x00800080;
inline constexpr TColor clTeal = 0x00808000;
inline constexpr TColor clGray = 0x00808080;
inline constexpr TColor clSilver = 0x00C0C0C0;
inline constexpr TColor clRed = 0x000000FF;
inline constexpr TColor clLime = 0x0000FF00;
inline constexpr TColor clYellow = 0x0000FFFF;
inline constexpr TColor clBlue = 0x00FF0000;
inline constexpr TColor clFuchsia = 0x00FF00FF;
inline constexpr TColor clAqua = 0x00FFFF00;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clMoneyGreen = 0x00C0DCC0;
inline constexpr TColor clSkyBlue = 0x00F0CAA6;
inline constexpr TColor clCream = 0x00F0FBFF;
inline constexpr TColor clMedGray = 0x00A4A0A0;

// From here on the low byte is a theme colour number, not a red value. RgbOf returns none for
// these, so callers have to resolve them through the theme.
inline constexpr TColor clScrollBar = ThemeColor(0x00);
inline constexpr TColor clBackground = ThemeColor(0x01);
inline constexpr TColor clActiveCaption = ThemeColor(0x02);
inline constexpr TColor clInactiveCaption = ThemeColor(0x03);
inline constexpr TColor clMenu = ThemeColor(0x04);
inline constexpr TColor clWindow = ThemeColor(0x05);
inline constexpr TColor clWindowFrame = ThemeColor(0x06);
inline constexpr TColor clMenuText = ThemeColor(0x07);
inline constexpr TColor clWindowText = ThemeColor(0x08);
inline constexpr TColor clCaptionText = ThemeColor(0x09);
inline constexpr TColor clActiveBorder = ThemeColor(0x0A);
inline constexpr TColor clInactiveBorder = ThemeColor(0x0B);
inline constexpr TColor clAppWorkSpace = ThemeColor(0x0C);
inline constexpr TColor clHighlight = ThemeColor(0x0D);
inline constexpr TColor clHighlightText = ThemeColor(0x0E);
inline constexpr TColor clBtnFace = ThemeColor(0x0F);
inline constexpr TColor clBtnShadow = ThemeColor(0x10);
inline constexpr TColor clGrayText = ThemeColor(0x11);
inline constexpr TColor clBtnText = ThemeColor(0x12);
inline constexpr TColor clInactiveCaptionText = ThemeColor(0x13);
inline constexpr TColor clBtnHighlight = ThemeColor(0x14);
inline constexpr TColor cl3DDkShadow = ThemeColor(0x15);
inline constexpr TColor cl3DLight = ThemeColor(0x16);
inline constexpr TColor clInfoText = ThemeColor(0x17);
inline constexpr TColor clInfoBk = ThemeColor(0x18);
// The numbers are not contiguous: 0x19 has no name here, so a position in this list cannot stand
// in for the number.
inline constexpr TColor clHotLight = ThemeColor(0x1A);
inline constexpr TColor clGradientActiveCaption = ThemeColor(0x1B);
inline constexpr TColor clGradientInactiveCaption = ThemeColor(0x1C);
inline constexpr TColor clMenuHighlight = ThemeColor(0x1D);
inline constexpr TColor clMenuBar = ThemeColor(0x1E);

// The lower bytes of these two marks look like white and black but are no colour; the non-zero top
// byte makes RgbOf return none for both.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
