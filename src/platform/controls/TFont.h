// A font as the handlers set and read it: face, pixel height, style and
// colour, with the point size worked out from the screen's ppi so sizes
// stored in the settings mean the same on every screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>
#include <functional>

#include "colors.h"

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

class TFont {
 public:
  TFont();

  QString Name() const { return name_; }
  // Cut to 31 characters; an empty face changes nothing.
  void SetName(const QString& name);
  std::int32_t Height() const { return height_; }
  void SetHeight(std::int32_t height);
  std::int32_t Size() const;
  // A size with no pixel height (beyond 32 bits once scaled) changes nothing.
  void SetSize(std::int32_t size);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles style);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Copies face, height, style and colour.
  void Assign(const TFont& other);

  // What Qt draws: sizes of 0 and below and huge ones are clamped here only.
  QFont ToQFont() const;
  QColor ToQColor() const;

  // Raised after every change.
  std::function<void()> OnChange;

 private:
  void Changed();

  QString name_ = QStringLiteral("MS Sans Serif");
  std::int32_t height_ = -11;
  TFontStyles style_ = 0;
  TColor color_ = clWindowText;
};

// The styles a font picked in a dialog stands for: bold for any weight above
// the normal 400, and italic, underline and strike-out as it has them.
TFontStyles StylesOf(const QFont& font);

// Logical pixels per inch of the primary screen (96 where none is known).
int PixelsPerInch();
// What a colour (colors.h) shows: a theme colour as the palette's matching
// role; one without a role, clNone and clDefault as the window text colour.
QColor ColorToQColor(TColor color);
