#include "TFont.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <algorithm>

#include "measures.h"

namespace {
// Drawing needs a sane pixel size; the stored height keeps counting regardless.
constexpr int kMaxDrawPixels = 2000;
constexpr int kDefaultPixels = 13;  // what a height of 0 draws at
}  // namespace

int PixelsPerInch() {
  if (auto* screen = QGuiApplication::primaryScreen()) {
    const int ppi = qRound(screen->logicalDotsPerInch());
    if (ppi > 0) return ppi;
  }
  return 96;
}

QColor ColorToQColor(TColor color) {
  if (const std::optional<Rgb> rgb = RgbOf(color)) return QColor(rgb->red, rgb->green, rgb->blue);
  const QPalette pal = QGuiApplication::palette();
  switch (color) {
    case clWindow: return pal.color(QPalette::Base);
    case clHighlight: return pal.color(QPalette::Highlight);
    case clHighlightText: return pal.color(QPalette::HighlightedText);
    case clBtnFace: return pal.color(QPalette::Button);
    case clBtnShadow: return pal.color(QPalette::Dark);
    case clGrayText: return pal.color(QPalette::PlaceholderText);
    case clBtnText: return pal.color(QPalette::ButtonText);
    case clBtnHighlight: return pal.color(QPalette::Light);
    case cl3DDkShadow: return pal.color(QPalette::Shadow);
    case cl3DLight: return pal.color(QPalette::Midlight);
    case clInfoText: return pal.color(QPalette::ToolTipText);
    case clInfoBk: return pal.color(QPalette::ToolTipBase);
    default: return pal.color(QPalette::WindowText);
  }
}

TFont::TFont() = default;

void TFont::SetName(const QString& name) {
  if (name.isEmpty()) return;
  // 31 characters, not UTF-16 units, so no character is split.
  QString cut;
  int count = 0;
  for (auto it = name.cbegin(); it != name.cend() && count < 31; ++it, ++count) {
    cut += *it;
    if (it->isHighSurrogate() && (it + 1) != name.cend()) cut += *++it;
  }
  if (cut == name_) return;
  name_ = cut;
  Changed();
}

void TFont::SetHeight(std::int32_t height) {
  if (height == height_) return;
  height_ = height;
  Changed();
}

std::int32_t TFont::Size() const { return FontHeightToSize(height_, PixelsPerInch()); }
void TFont::SetSize(std::int32_t size) {
  const std::int32_t ppi = PixelsPerInch();
  // Past about 1.6 billion points there is no pixel height: MulDiv's -1 would
  // make a one-pixel font of it, too small to read or to find "+" on.
  if (MulDivOverflows(size, ppi, 72)) return;
  SetHeight(FontSizeToHeight(size, ppi));
}

void TFont::SetStyle(TFontStyles style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::Assign(const TFont& other) {
  if (&other == this) return;
  name_ = other.name_;
  height_ = other.height_;
  style_ = other.style_;
  color_ = other.color_;
  Changed();
}

QFont TFont::ToQFont() const {
  QFont f(name_);
  // A negative height is the character height; a positive one the cell
  // height, of which the glyphs take about five sixths.
  const std::int64_t h = height_;
  const std::int64_t pixels = h < 0 ? -h : h == 0 ? kDefaultPixels : h * 5 / 6;
  f.setPixelSize(static_cast<int>(std::clamp<std::int64_t>(pixels, 1, kMaxDrawPixels)));
  f.setBold(style_ & fsBold);
  f.setItalic(style_ & fsItalic);
  f.setUnderline(style_ & fsUnderline);
  f.setStrikeOut(style_ & fsStrikeOut);
  return f;
}

QColor TFont::ToQColor() const { return ColorToQColor(color_); }

TFontStyles StylesOf(const QFont& font) {
  TFontStyles style = 0;
  if (font.weight() > 400) style |= fsBold;
  if (font.italic()) style |= fsItalic;
  if (font.underline()) style |= fsUnderline;
  if (font.strikeOut()) style |= fsStrikeOut;
  return style;
}

void TFont::Changed() {
  if (OnChange) OnChange();
}
