// The main window as the handlers see it: a top-level window with its
// outer geometry (Left, Top, Width, Height include the frame), client size,
// caption, style and border, and the create/show/resize/paint/close events.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

#include "TCanvas.h"
#include "TControl.h"
#include "TFont.h"

class SessionEnd;
class TTitleBand;
class X11CloseRequests;
class X11FrameWatch;

enum TFormStyle { fsNormal, fsStayOnTop };
enum TFormBorderStyle { bsSizeable, bsNone };

class TForm : public QWidget, public TAligning {
 public:
  TForm();
  ~TForm() override;

  QString Caption() const { return windowTitle(); }
  void SetCaption(const QString& caption);

  // Outer place and size in screen pixels. Until the window manager has
  // framed and placed a newly shown window, Left and Top read the place
  // asked for, and a frame it tells only then moves the client so that the
  // outer place stays (a place centred without the frame is centred again).
  // While a tiling window manager holds the window in a tile, place and
  // sizes read the window's own ones (last asked for, or given by the user
  // while it floated), which it gets back where it may float.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  // The client area lies inside the window's own title band and edges, as
  // it would inside the window manager's frame.
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientWidth(int width);
  void SetClientHeight(int height);

  // Changed in place on a mapped window: the outer rectangle, the contents
  // and the focus stay.
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle style);
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle style);

  TFont Font;      // the window font; children without a font of their own show it
  TCanvas Canvas;  // its font follows Font

  // While the window is being built its font changes more than once before
  // anything is shown. Held, it reaches the controls once, at the release
  // (the canvas follows at once): each face a text control is given is looked
  // up and laid out, and one that is not installed costs a fallback search.
  void HoldFont() { fontHeld_ = true; }
  void ReleaseFont();

  // Raises OnResize, as a size change does.
  void Resize();

  std::function<void()> OnShow;
  std::function<void()> OnResize;
  std::function<void()> OnPaint;
  // A failure keeps the window open, unless the session is ending.
  std::function<void()> OnClose;

  // The session ends (see termination.h): open dialogs and boxes are
  // cancelled, the window closes once no handler runs, and that close ends
  // the program whatever fails.
  void EndSession();
  // True from EndSession on: OnClose can tell a close for the session's end
  // (nobody there to answer a box) from one the user asked for.
  bool SessionEnding() const;

  void Realign() override;

  // The frame the window manager gives this window (none without a border,
  // none around the window's own title band).
  QMargins FrameExtents() const;

  // Where what the program letters on the screen cannot reach the window
  // manager's title bar (see X11ScreenLetteringHidden, and Wayland), the
  // window asks for no frame and draws its own title band and sizing edges
  // instead, while it has a border. Decided when the window is made; tests
  // may choose (nullopt: as the desktop asks).
  static void ChooseOwnTitleBand(std::optional<bool> own);
  static bool DesktopWantsOwnTitleBand();
  // The band while it shows (a border, on such a desktop), else null.
  TTitleBand* TitleBand() const;
  // The band and edges inside the window (zero where it has none).
  QMargins OwnFrame() const;
  // Whether a tiling window manager holds the window in a tile now, where
  // it sets place and size itself.
  bool InTile() const { return inTile_; }

  // Whether the window system lets a program place its windows and keep
  // them on top (X11 does, Wayland does not). Where it does not, the place
  // is only remembered: Left and Top read back what was last set, the stay
  // on top style is kept but not applied.
  static bool PlacesWindows();
  // Hands a drag of the window to the compositor where the program cannot
  // place it itself; true when the compositor took it.
  bool BeginSystemMove();
  // Moves a window whose top edge no screen shows enough of to the nearest
  // place where the user can reach it.
  void KeepReachable();

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void setVisible(bool visible) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A frame of the window manager's around the window (not the own band's).
  bool ManagerFramed() const { return borderStyle_ == bsSizeable && !ownBand_; }
  void ShowOwnFrame();
  // keptOuter: the outer rectangle to keep when the frame comes or goes.
  void ApplyWindowFlags(std::optional<QRect> keptOuter);
  void LearnFrameExtents();
  QPoint OuterPlace() const;
  bool Created() const;
  void MoveOuterTo(int left, int top);
  // The client area rarely gets a paint event of its own (its panel covers
  // it), so OnPaint follows the window's exposures and the frame's redraws.
  void WatchWindow();
  void PaintAfterExpose();
  // Until the window manager has framed and placed the newly mapped window,
  // the place asked for is the window's place; a frame learned only then
  // moves the client so that the outer place is the one asked for.
  void FrameChanged();
  // The window manager is about to frame and place the window (again).
  void BeginSettling();
  void SettlePlace();
  void FollowTile();
  void PlaceClient(QPoint outer, QMargins frame);
  std::optional<QMargins> ServerFrame() const;
  QSize OuterSize() const;
  void PaintAfterWindowManager();
  void RaisePaint();

  QPointer<QWindow> watchedWindow_;
  bool exposePaintPending_ = false;
  bool exposed_ = false;
  bool fontHeld_ = false;
  QTimer framePaintTimer_;

  // A close asked for while a handler runs is carried out once it has ended.
  void CloseWhenIdle();
  SessionEnd* sessionEnd_;
  bool closePending_ = false;
  bool hiddenAfterShow_ = false;  // shown once, hidden since (a toggle)
  std::unique_ptr<X11CloseRequests> closeRequests_;

  bool ownBand_ = false;
  TTitleBand* band_ = nullptr;
  QMargins ownFrame_;  // the band and edges, while they show

  TFormStyle formStyle_ = fsNormal;
  TFormBorderStyle borderStyle_ = bsSizeable;
  QMargins knownFrame_;
  bool frameKnown_ = false;
  bool frameRequested_ = false;
  QPoint requestedPlace_;  // the place last set, where the window system keeps its own

  std::unique_ptr<X11FrameWatch> frameWatch_;
  // Mapped, framed and placed: from here on the window's place is the one
  // the window system reports.
  bool settled_ = false;
  bool placeRetried_ = false;
  int settleTries_ = 0;
  QTimer settleTimer_;
  // The frame the client was last placed with, and whether that was only
  // assumed (the window manager had not told it yet).
  QMargins placedFrame_;
  bool placedFrameAssumed_ = false;
  // An outer rectangle kept across a frame change, until the frame is known.
  std::optional<QRect> keptOuter_;
  // The outer size Width and Height reported while the frame was not known:
  // a place centred with it is centred again with the real frame.
  std::optional<QSize> assumedOuter_;
  // Settled before the manager told its frame (a busy kwin takes seconds):
  // the client place then, which a frame told later corrects unless the
  // window has moved since.
  std::optional<QPoint> settledUnframedAt_;
  // The client size last asked for or, while the window is not in a tile,
  // last seen; and whether a tiling manager imposes its own size now.
  QSize ownSize_;
  bool inTile_ = false;
};
