// Stands for the window's drawing surface on which text is measured: its font
// is a copy of the window font.
#pragma once

#include <QString>

#include "TFont.h"

class TCanvas {
 public:
  TFont Font;
  int TextWidth(const QString& text) const;
  int TextHeight(const QString& text) const;
};
