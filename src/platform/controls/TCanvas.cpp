#include "TCanvas.h"

#include <QFontMetrics>

int TCanvas::TextWidth(const QString& text) const { return QFontMetrics(Font.ToQFont()).horizontalAdvance(text); }

int TCanvas::TextHeight(const QString&) const {
  // One line: the height does not depend on the characters.
  return QFontMetrics(Font.ToQFont()).height();
}
