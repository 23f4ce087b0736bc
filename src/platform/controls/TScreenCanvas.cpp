#include "TScreenCanvas.h"

#include "x11_support.h"

TScreenCanvas::TScreenCanvas(QWidget* window) {
  const auto place = X11PlaceOf(window);
  if (!place) return;
  auto draw = std::make_unique<X11ScreenDraw>();
  if (!draw->Ok()) return;
  windowRect_ = place->outer;
  clientHeight_ = place->clientHeight;
  // The window manager letters its own titles at the desktop's font dpi.
  dpi_ = X11FontDpi();
  draw_ = std::move(draw);
}

TScreenCanvas::~TScreenCanvas() = default;

bool TScreenCanvas::SetFont(const QString& face, int points, bool bold, bool italic) {
  return draw_ && draw_->SetFont(face, points, bold, italic, dpi_);
}

int TScreenCanvas::TextWidth(const QString& text) const { return draw_ ? draw_->TextWidth(text) : 0; }

int TScreenCanvas::TextHeight() const { return draw_ ? draw_->TextHeight() : 0; }

void TScreenCanvas::TextOut(int x, int y, const QString& text, unsigned rgb) {
  if (draw_) draw_->TextOut(x, y, text, rgb);
}
