// Stands for the desktop window's device context: text drawn straight onto
// the screen over every window, the window manager's title bars included, in
// screen pixels and at the desktop's font dpi. Where the window system offers
// no such surface (Wayland, offscreen) it is not Ok and draws nothing.
// Where the window draws its own title band (see TForm::TitleBand), the
// band is the title bar's part of the screen: the window's rectangle and the
// text places are then the band's pixels, with the window's top-left at 0,0.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <memory>

class QWidget;
class TTitleBand;
class X11ScreenDraw;

class TScreenCanvas {
 public:
  // The surface on the screen that shows the window; none before the window
  // is on the screen.
  explicit TScreenCanvas(QWidget* window);
  ~TScreenCanvas();
  TScreenCanvas(const TScreenCanvas&) = delete;
  TScreenCanvas& operator=(const TScreenCanvas&) = delete;

  bool Ok() const { return draw_ != nullptr || band_ != nullptr; }
  // Whether the lettering goes on the window's own title band.
  bool OnOwnTitleBand() const { return band_ != nullptr; }

  // The window's outer rectangle (frame included) and client height in
  // screen pixels, which the device pixel ratio sets apart from Qt's.
  QRect WindowRect() const { return windowRect_; }
  int WindowClientHeight() const { return clientHeight_; }

  // Selects the font for the calls below; false when it cannot be opened.
  bool SetFont(const QString& face, int points, bool bold, bool italic);
  int TextWidth(const QString& text) const;
  int TextHeight() const;
  // x, y: the top-left corner of the text in screen pixels; rgb: 0xRRGGBB.
  void TextOut(int x, int y, const QString& text, unsigned rgb);

 private:
  std::unique_ptr<X11ScreenDraw> draw_;
  TTitleBand* band_ = nullptr;
  QFont font_;
  QRect windowRect_;
  int clientHeight_ = 0;
  int dpi_ = 96;
};
