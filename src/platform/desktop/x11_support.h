// The few things only the X11 window system can tell or do for us. Every
// function is harmless where no X11 display is in use.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

bool X11Available();

// Whether an X server answers at $DISPLAY; for the choice of Qt's platform
// before the application object exists.
bool X11ServerReachable();

// The dots per inch the desktop gives fonts (the Xft.dpi resource), 96 when unset.
int X11FontDpi();

// A window's outer rectangle (its frame included) and client height in
// screen pixels, as the X server has them; nullopt without X11.
struct X11WindowPlace {
  QRect outer;
  int clientHeight;
};
std::optional<X11WindowPlace> X11PlaceOf(QWidget* window);

// Asks the window manager which frame it would give the (not yet mapped)
// window, waiting a short while for the answer.
std::optional<QMargins> RequestFrameExtents(QWidget* window);

// The frame the window manager has put around the mapped window, in screen
// pixels: its _NET_FRAME_EXTENTS, else the window it was reparented into;
// none around a mapped window nobody framed; nullopt without X11 or while
// the window is not yet framed.
std::optional<QMargins> X11CurrentFrame(const QWidget* window);

// Whether the window manager holds the mapped window in a tile, where it
// sets the size and place whatever the window asks: true or false where the
// manager tells (i3 marks the windows that float), nullopt where it
// does not tell or without X11.
std::optional<bool> X11InTile(const QWidget* window);

// Tells when the window manager frames, maps, moves or re-frames the window
// (the call comes once Qt has seen the event). Harmless without X11.
class X11FrameWatch {
 public:
  X11FrameWatch(QWidget* window, std::function<void()> changed);
  ~X11FrameWatch();
  X11FrameWatch(const X11FrameWatch&) = delete;
  X11FrameWatch& operator=(const X11FrameWatch&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

// Where the server has the window's client area now, in root coordinates;
// nullopt without X11 or before the window exists.
std::optional<QPoint> X11ClientPosition(const QWidget* window);
// Asks the window manager to activate the window (un-minimising and raising
// it) as a pager or task bar would; false without X11.
bool X11ActivateWindow(QWidget* window);
// The window manager's requests to close one window (WM_DELETE_WINDOW), seen
// before Qt, which drops them while a modal dialog blocks the window. take
// decides whether to handle a request itself (true: Qt does not see it).
class X11CloseRequests {
 public:
  X11CloseRequests(QWidget* window, std::function<bool()> take);
  ~X11CloseRequests();
  X11CloseRequests(const X11CloseRequests&) = delete;
  X11CloseRequests& operator=(const X11CloseRequests&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> filter_;
};

// The left button's live state from the server; nullopt without X11.
std::optional<bool> X11LeftButtonDown();
// The pointer's live place on the screen, in screen pixels; nullopt without X11.
std::optional<QPoint> X11PointerPosition();

// Whether text drawn on the root window can reach the screen over the
// window manager's title bars. It cannot where the manager composites the
// screen and draws its title bars itself (mutter and GNOME Shell, KWin,
// Muffin, Marco: they show each window's own pixels and repaint their frames
// over anything else), nor on XWayland, whose root window is never shown
// (told by its extension, its outputs' names or WAYLAND_DISPLAY).
// Where a compositor of its own (picom) or xfwm4 composites, the frames are
// ordinary windows whose drawing it shows. True also without X11 (Wayland,
// offscreen): nothing draws on the screen there at all.
bool X11ScreenLetteringHidden();
// Hands a drag of the window by the left button to the window manager
// (_NET_WM_MOVERESIZE), anchored at the point of the screen, in screen
// pixels, where the button went down: the window follows the pointer's way
// from there, also the way it went before the call. False where the manager
// offers no such move.
bool X11StartMove(QWidget* window, QPoint pressedAt);
// Asks the window manager for its window menu at a point of the screen
// (_GTK_SHOW_WINDOW_MENU, as GTK's own title bars do); false where the
// manager offers none.
bool X11ShowWindowMenu(QWidget* window, QPoint screenPos);

// Text drawn straight onto the screen, over every window (the window
// manager's title bars included).
class X11ScreenDraw {
 public:
  X11ScreenDraw();  // no surface where X11 is missing
  ~X11ScreenDraw();
  X11ScreenDraw(const X11ScreenDraw&) = delete;
  X11ScreenDraw& operator=(const X11ScreenDraw&) = delete;

  bool Ok() const { return draw_ != nullptr; }
  // Selects the font for the calls below, sized for the given dots per
  // inch; false when it cannot be opened.
  bool SetFont(const QString& face, int points, bool bold, bool italic, int dpi);
  int TextWidth(const QString& text) const;
  int TextHeight() const;
  void TextOut(int x, int y, const QString& text, unsigned rgb);

 private:
  void* display_ = nullptr;
  void* draw_ = nullptr;
  void* font_ = nullptr;
};
