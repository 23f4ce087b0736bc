/*
 * Chooses its target once, at construction: the form's own title band, or an X11 drawing object
 * for an exposed window. Later calls go to whichever was set; with neither, sizes are 0 and
 * nothing is drawn. On the band, SetFont stores the font that measuring and drawing then use, so
 * it comes first.
 */
#include "TScreenCanvas.h"

#include <QFontMetrics>
#include <QWindow>

#include "TForm.h"
#include "TTitleBand.h"
#include "x11_support.h"

TScreenCanvas::TScreenCanvas(QWidget* window) {
  // The window manager letters its own titles at the desktop's font dpi.
  dpi_ = X11FontDpi();
  if (auto* form = dynamic_cast<TForm*>(window); form && form->TitleBand()) {
    band_ = form->TitleBand();
    windowRect_ = QRect(0, 0, form->Width(), form->Height());
    clientHeight_ = form->ClientHeight();
    band_->BeginLettering();
    return;
  }
  // Before the window is on the screen there is no title bar to letter.
  if (!window->windowHandle() || !window->windowHandle()->isExposed()) return;
  const auto place = X11PlaceOf(window);
  if (!place) return;
  auto draw = std::make_unique<X11ScreenDraw>();
  // Returning here leaves draw_ null, so Ok() stays false.
  if (!draw->Ok()) return;
  windowRect_ = place->outer;
  clientHeight_ = place->clientHeight;
  draw_ = std::move(draw);
}

TScreenCanvas::~TScreenCanvas() {
  // Pairs with BeginLettering in the constructor; the band must outlive this canvas.
  if (band_) band_->EndLettering();
}

bool TScreenCanvas::SetFont(const QString& face, int points, bool bold, bool italic) {
  if (band_) {
    font_ = QFont(face);
    // Set in pixels to keep Qt's own dpi out: 9 points at 96 dpi give 9 * 96 / 72 = 12.
    font_.setPixelSize(qRound(points * dpi_ / 72.0));
    font_.setBold(bold);
    font_.setItalic(italic);
    return true;
  }
  return draw_ && draw_->SetFont(face, points, bold, italic, dpi_);
}

int TScreenCanvas::TextWidth(const QString& text) const {
  if (band_) return QFontMetrics(font_).horizontalAdvance(text);
  return draw_ ? draw_->TextWidth(text) : 0;
}

int TScreenCanvas::TextHeight() const {
  if (band_) {
    const QFontMetrics m(font_);
    return m.ascent() + m.descent();
  }
  return draw_ ? draw_->TextHeight() : 0;
}

void TScreenCanvas::TextOut(int x, int y, const QString& text, unsigned rgb) {
  if (band_) band_->AddLetter(QPoint(x, y), text, font_, QColor::fromRgb(rgb));
  else if (draw_) draw_->TextOut(x, y, text, rgb);
}
