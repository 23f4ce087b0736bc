#include "TForm.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "TApplication.h"
#include "TScreen.h"
#include "TTitleBand.h"
#include "screen_place.h"
#include "title_band.h"
#include "termination.h"
#include "x11_support.h"

namespace {
// A window larger than all screens together can never be seen whole, and
// its backing store alone would take gigabytes at X11's largest size; nor
// can it be smaller than one pixel.
int ClampClientWidth(int v) { return std::clamp(v, 1, LargestClientSize(Screen::Geometries()).width()); }
int ClampClientHeight(int v) { return std::clamp(v, 1, LargestClientSize(Screen::Geometries()).height()); }
// X11 places windows with 16-bit coordinates, and Qt's rectangles overflow
// near the ends of int: a place beyond that range is held at its edge (from
// where KeepReachable brings the window onto a screen).
int ClampPlace(int v) { return std::clamp(v, -kX11MaxCoordinate - 1, kX11MaxCoordinate); }
// Time the window manager takes to redraw its frame after an activation or
// frame change; painting earlier would be painted over.
constexpr int kFramePaintDelayMs = 60;
// The window manager is done framing and placing a newly mapped window once
// it has been quiet this long.
constexpr int kSettleQuietMs = 150;
// Quiet periods to wait for a frame before the place is taken as it is.
constexpr int kSettleTries = 20;

void PropagateFont(QWidget* parent, const TFont& font) {
  for (QObject* object : parent->children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->isWindow()) continue;
    if (auto* follower = dynamic_cast<TFontFollower*>(widget)) {
      follower->ParentFontChanged(font);
      // A control with a font of its own passes that on instead.
      if (const TFont* own = follower->OwnFont()) {
        PropagateFont(widget, *own);
        continue;
      }
    }
    PropagateFont(widget, font);
  }
}
}  // namespace

namespace {
std::optional<bool> g_ownBandChoice;
}  // namespace

void TForm::ChooseOwnTitleBand(std::optional<bool> own) { g_ownBandChoice = own; }

bool TForm::DesktopWantsOwnTitleBand() {
  if (g_ownBandChoice) return *g_ownBandChoice;
  const QString platform = QGuiApplication::platformName();
  if (platform.startsWith(QLatin1String("wayland"))) return true;
  return platform == QLatin1String("xcb") && X11ScreenLetteringHidden();
}

TTitleBand* TForm::TitleBand() const { return ownFrame_.isNull() ? nullptr : band_; }

QMargins TForm::OwnFrame() const { return ownFrame_; }

int TForm::ClientWidth() const {
  return (inTile_ ? ownSize_.width() : width()) - ownFrame_.left() - ownFrame_.right();
}
int TForm::ClientHeight() const {
  return (inTile_ ? ownSize_.height() : height()) - ownFrame_.top() - ownFrame_.bottom();
}

// The band shows while the window has a border; its height fits the
// lettering's word, in the font the lettering gives it.
void TForm::ShowOwnFrame() {
  if (!ownBand_) return;
  if (borderStyle_ == bsSizeable) {
    QFont word(QStringLiteral("arial"));
    word.setBold(true);
    word.setPixelSize(qRound(9 * X11FontDpi() / 72.0));
    const QFontMetrics m(word);
    ownFrame_ = TitleBandFrame(TitleBandHeight(m.ascent() + m.descent()));
  } else {
    ownFrame_ = QMargins();
  }
  band_->setVisible(!ownFrame_.isNull());
  setMouseTracking(!ownFrame_.isNull());
  Realign();
  update();
}

TForm::TForm() : QWidget(nullptr) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  ownBand_ = DesktopWantsOwnTitleBand();
  if (ownBand_) {
    // No frame of the manager's, with a border or without.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    band_ = new TTitleBand(this);
    band_->WindowPlace = [this] { return QPoint(Left(), Top()); };
    band_->MoveWindowTo = [this](QPoint p) { MoveOuterTo(p.x(), p.y()); };
    ShowOwnFrame();
  }
  framePaintTimer_.setSingleShot(true);
  framePaintTimer_.setInterval(kFramePaintDelayMs);
  QObject::connect(&framePaintTimer_, &QTimer::timeout, this, [this] { RaisePaint(); });
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(kSettleQuietMs);
  QObject::connect(&settleTimer_, &QTimer::timeout, this, [this] { SettlePlace(); });
  frameWatch_ = std::make_unique<X11FrameWatch>(this, [this] { FrameChanged(); });
  Font.OnChange = [this] {
    Canvas.Font.Assign(Font);
    if (fontHeld_) return;
    setFont(Font.ToQFont());
    PropagateFont(this, Font);
  };
  sessionEnd_ = new SessionEnd(this, [this] {
    TApplication::CancelModals();
    CloseWhenIdle();
  });
  // The title bar's close while a dialog is open, which Qt would drop.
  closeRequests_ = std::make_unique<X11CloseRequests>(this, [this] {
    if (!TApplication::Busy()) return false;
    TApplication::CancelModals();
    CloseWhenIdle();
    return true;
  });
}

TForm::~TForm() = default;

void TForm::ReleaseFont() {
  if (!fontHeld_) return;
  fontHeld_ = false;
  Font.OnChange();
}

void TForm::EndSession() { sessionEnd_->Begin(); }

bool TForm::SessionEnding() const { return sessionEnd_->Ending(); }

void TForm::CloseWhenIdle() {
  if (closePending_) return;
  closePending_ = true;
  TApplication::WhenIdle([form = QPointer<TForm>(this)] {
    if (!form) return;
    form->closePending_ = false;
    if (form->isVisible()) {
      form->close();
    } else if (form->hiddenAfterShow_ && form->close()) {
      // A window hidden on request closes as a shown one would; no shown
      // window is left whose close would end the program.
      QCoreApplication::quit();
    }
  });
}

void TForm::SetCaption(const QString& caption) {
  if (caption != windowTitle()) setWindowTitle(caption);
}

namespace {
bool Plausible(const QMargins& m) { return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0; }
}  // namespace

QMargins TForm::FrameExtents() const {
  if (!ManagerFramed()) return {};
  if (isVisible() && X11Available()) {
    // The window system's answer; Qt's frame geometry lags behind it.
    if (auto frame = ServerFrame(); frame && !frame->isNull()) return *frame;
    return knownFrame_;
  }
  if (isVisible()) {
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    if (!m.isNull() && Plausible(m)) return m;
  }
  return knownFrame_;
}

std::optional<QMargins> TForm::ServerFrame() const {
  auto frame = X11CurrentFrame(this);
  if (!frame) return std::nullopt;
  // The window manager counts screen pixels; Qt's places count scaled ones.
  const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
  if (dpr == 1.0) return frame;
  return QMargins(qRound(frame->left() / dpr), qRound(frame->top() / dpr), qRound(frame->right() / dpr),
                  qRound(frame->bottom() / dpr));
}

void TForm::LearnFrameExtents() {
  if (frameKnown_ || frameRequested_ || !ManagerFramed()) return;
  frameRequested_ = true;
  // Asking creates the native window, after which Qt places the client
  // rather than the frame: the outer place is carried over.
  const bool wasCreated = Created();
  const QPoint outer = pos();
  if (auto extents = RequestFrameExtents(this)) {
    // The window manager counts screen pixels; Qt's places count scaled ones.
    const qreal dpr = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    knownFrame_ = QMargins(qRound(extents->left() / dpr), qRound(extents->top() / dpr),
                           qRound(extents->right() / dpr), qRound(extents->bottom() / dpr));
    frameKnown_ = true;
  } else if (!X11Available()) {
    // Without X11 the platform itself decides the frame (none or a fixed one).
    winId();
    if (windowHandle()) {
      knownFrame_ = windowHandle()->frameMargins();
      frameKnown_ = true;
    }
  }
  if (!wasCreated && Created()) {
    requestedPlace_ = outer;
    PlaceClient(outer, knownFrame_);
  }
}

// The client is placed; the window manager keeps it there and puts its frame
// around it (Qt asks for static gravity once the native window exists).
void TForm::PlaceClient(QPoint outer, QMargins frame) {
  placedFrame_ = frame;
  placedFrameAssumed_ = ManagerFramed() && !frameKnown_;
  setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
}

bool TForm::Created() const { return testAttribute(Qt::WA_WState_Created); }

// Until the native window exists Qt keeps the outer place itself. After
// that the client rectangle is what Qt sets at once and the frame is added
// as known, so the outer place reads right before the window manager answers.
int TForm::Left() const { return OuterPlace().x(); }
int TForm::Top() const { return OuterPlace().y(); }

QPoint TForm::OuterPlace() const {
  if (!PlacesWindows() || inTile_) return requestedPlace_;
  // Not created yet: Qt keeps the outer place itself, no frame needs knowing.
  if (!Created()) return pos();
  // Until the window manager has placed the window, what it reports is
  // only on the way to the place asked for.
  if (!settled_ && X11Available()) return requestedPlace_;
  const_cast<TForm*>(this)->LearnFrameExtents();
  const QMargins m = FrameExtents();
  return geometry().topLeft() - QPoint(m.left(), m.top());
}

int TForm::Width() const { return OuterSize().width(); }
int TForm::Height() const { return OuterSize().height(); }

QSize TForm::OuterSize() const {
  // Before the window manager has framed the window, ask it what it will add.
  auto* self = const_cast<TForm*>(this);
  self->LearnFrameExtents();
  const QMargins m = FrameExtents();
  const QSize outer = (inTile_ ? ownSize_ : size()).grownBy(m);
  // A manager that does not tell the frame before mapping: once it is known,
  // a place centred with this size is centred again.
  if (!isVisible() && ManagerFramed() && !frameKnown_ && X11Available()) self->assumedOuter_ = outer;
  return outer;
}

void TForm::SetLeft(int left) { MoveOuterTo(left, Top()); }
void TForm::SetTop(int top) { MoveOuterTo(Left(), top); }

void TForm::MoveOuterTo(int left, int top) {
  requestedPlace_ = QPoint(left, top);
  if (!PlacesWindows()) return;  // the compositor places the window; nothing else is known
  left = ClampPlace(left);
  top = ClampPlace(top);
  requestedPlace_ = QPoint(left, top);
  if (!Created()) {
    move(left, top);
    return;
  }
  keptOuter_.reset();
  settledUnframedAt_.reset();
  PlaceClient(requestedPlace_, FrameExtents());
}

void TForm::setVisible(bool visible) {
  if (visible && !isVisible() && PlacesWindows() && X11Available()) {
    if (!Created()) {
      // Created before it is mapped, the window is placed by its client area
      // (static gravity), which every manager keeps; a place given with the
      // frame (north-west gravity) is moved by some (fluxbox, for a window
      // without a frame, by the title bar it does not have).
      const QPoint outer = pos();
      winId();
      requestedPlace_ = outer;
      PlaceClient(outer, FrameExtents());
    }
    BeginSettling();
    // The size asked for, against which the manager's is seen.
    if (!inTile_) ownSize_ = size();
  } else if (!visible && isVisible() && X11Available()) {
    requestedPlace_ = OuterPlace();
    settled_ = false;
    settledUnframedAt_.reset();
    settleTimer_.stop();
  }
  if (visible != isVisible()) hiddenAfterShow_ = !visible;
  QWidget::setVisible(visible);
}

// The window manager framed, mapped or moved the window.
void TForm::FrameChanged() {
  if (!isVisible() || !X11Available()) return;
  const std::optional<QMargins> frame = ServerFrame();
  if (!frame) {
    if (settled_) FollowTile();
    return;
  }
  if (ManagerFramed() && !frame->isNull()) {
    if (settled_ && settledUnframedAt_ && geometry().topLeft() == *settledUnframedAt_) {
      // The frame came after the settle: placed again as if it had come in time.
      BeginSettling();
    }
    settledUnframedAt_.reset();
    knownFrame_ = *frame;
    frameKnown_ = true;
    // A frame that turned out other than the one the client was placed with:
    // the outer place asked for (or the outer rectangle kept across a frame
    // change) is what the user sees, so the client moves.
    if ((!settled_ || keptOuter_) && *frame != placedFrame_) {
      if (keptOuter_) {
        placedFrame_ = *frame;
        setGeometry(*keptOuter_ - *frame);
      } else {
        QPoint outer = requestedPlace_;
        if (assumedOuter_) {
          const QSize real = size().grownBy(*frame);
          if (outer.x() == (Screen::Width() - assumedOuter_->width()) / 2)
            outer.setX((Screen::Width() - real.width()) / 2);
          if (outer.y() == (Screen::Height() - assumedOuter_->height()) / 2)
            outer.setY((Screen::Height() - real.height()) / 2);
        }
        requestedPlace_ = outer;
        PlaceClient(outer, *frame);
      }
      placedFrameAssumed_ = false;
    }
    keptOuter_.reset();
    assumedOuter_.reset();
  }
  if (!settled_) settleTimer_.start();
  else FollowTile();
}

// A tiling manager sets the window's size and place itself: those are not
// the user's, so the window's own ones are kept for reading while it is in
// a tile. i3 tells which windows float; under a manager that does not tell,
// a size other than the one asked for at mapping (nobody else can have
// resized the window yet) means a tile, until the manager gives the window
// its own size back (floating it).
void TForm::FollowTile() {
  if (const std::optional<bool> told = X11InTile(this)) inTile_ = *told;
  else if (inTile_ && size() == ownSize_) inTile_ = false;
  if (inTile_) return;
  ownSize_ = size();
  requestedPlace_ = OuterPlace();
}

void TForm::BeginSettling() {
  settled_ = false;
  placeRetried_ = false;
  settleTries_ = 0;
}

void TForm::SettlePlace() {
  if (!isVisible() || settled_) return;
  const std::optional<QPoint> client = X11ClientPosition(this);
  std::optional<QMargins> frame = ServerFrame();
  if (!ManagerFramed()) frame = QMargins();
  const bool frameUntold = !client || !frame || (frame->isNull() && placedFrameAssumed_);
  if (frameUntold && ++settleTries_ < kSettleTries) {
    settleTimer_.start();
    return;
  }
  const qreal ratio = windowHandle() ? windowHandle()->devicePixelRatio() : 1.0;
  const QPoint place = !client ? geometry().topLeft()
                       : ratio == 1.0 ? *client
                                      : QPoint(qRound(client->x() / ratio), qRound(client->y() / ratio));
  const QMargins m = frame.value_or(placedFrame_);
  // Placed elsewhere on the way (kwin maps a new window at 0,0 first): asked
  // once more; a manager that insists (a tiling one) has its way.
  if (place - QPoint(m.left(), m.top()) != requestedPlace_ && !placeRetried_) {
    placeRetried_ = true;
    PlaceClient(requestedPlace_, m);
    settleTimer_.start();
    return;
  }
  // Qt may have asked the server where the window went while the manager was
  // still framing it; the server's answer now is final. Setting the place it
  // already has moves nothing on the screen.
  if (place != geometry().topLeft()) setGeometry(QRect(place, size()));
  settled_ = true;
  if (!X11InTile(this).has_value()) inTile_ = size() != ownSize_;
  FollowTile();
  keptOuter_.reset();
  if (frameUntold && ManagerFramed()) {
    settledUnframedAt_ = geometry().topLeft();
  } else {
    placedFrameAssumed_ = false;
    assumedOuter_.reset();
  }
  PaintAfterWindowManager();
}

void TForm::SetClientWidth(int w) {
  if (!inTile_) ownSize_ = size();
  ownSize_.setWidth(ClampClientWidth(w) + ownFrame_.left() + ownFrame_.right());
  resize(ownSize_.width(), height());
  Realign();  // a hidden window gets its resize event only when shown
}
void TForm::SetClientHeight(int h) {
  if (!inTile_) ownSize_ = size();
  ownSize_.setHeight(ClampClientHeight(h) + ownFrame_.top() + ownFrame_.bottom());
  resize(width(), ownSize_.height());
  Realign();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  if (!PlacesWindows()) return;  // no stacking to ask for: the style is only kept
  ApplyWindowFlags(std::nullopt);
}

bool TForm::PlacesWindows() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

bool TForm::BeginSystemMove() {
  if (PlacesWindows() || !windowHandle()) return false;
  return windowHandle()->startSystemMove();
}

void TForm::KeepReachable() {
  if (!PlacesWindows()) return;
  const std::vector<QRect> areas = Screen::AvailableAreas();
  // A frame only widens the top edge: a place reachable without it needs no
  // round trip to the window manager to learn the frame.
  if (!ReachablePlace(Left(), Top(), ClientWidth(), ClientHeight(), areas)) return;
  const int width = Width(), height = Height();
  const std::optional<QRect> place = ReachablePlace(Left(), Top(), width, height, areas);
  if (!place) return;
  const QMargins frame = FrameExtents() + ownFrame_;
  if (place->width() != width || place->height() != height) {
    SetClientWidth(place->width() - frame.left() - frame.right());
    SetClientHeight(place->height() - frame.top() - frame.bottom());
  }
  MoveOuterTo(place->left(), place->top());
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  const QRect outer(Left(), Top(), Width(), Height());
  if (isVisible() && style == bsNone) {
    // Remember the frame so that it can be given back its room later.
    const QMargins m = FrameExtents();
    if (!m.isNull()) {
      knownFrame_ = m;
      frameKnown_ = true;
    }
  }
  borderStyle_ = style;
  if (ownBand_) {
    // Frameless either way: the band and edges come or go inside the same
    // outer rectangle.
    ShowOwnFrame();
    return;
  }
  ApplyWindowFlags(outer);
}

void TForm::ApplyWindowFlags(std::optional<QRect> keptOuter) {
  Qt::WindowFlags flags = windowFlags() | Qt::Window;
  flags.setFlag(Qt::WindowStaysOnTopHint, formStyle_ == fsStayOnTop);
  flags.setFlag(Qt::FramelessWindowHint, !ManagerFramed());
  const QRect client = geometry();
  if (!isVisible() || !windowHandle()) {
    const QPoint outer(Left(), Top());
    setWindowFlags(flags);  // may drop the native window until it is shown
    resize(client.size());
    MoveOuterTo(outer.x(), outer.y());
    return;
  }
  // setWindowFlags would hide and re-show the window and race the window
  // manager; changing the flags of the mapped window keeps it where it is.
  overrideWindowFlags(flags);
  windowHandle()->setFlags(flags);
  settledUnframedAt_.reset();
  if (!keptOuter) {
    setGeometry(client);  // the frame stays as it was
  } else if (!ManagerFramed()) {
    if (inTile_) ownSize_ = keptOuter->size();
    setGeometry(*keptOuter);
  } else {
    if (!frameKnown_) LearnFrameExtents();
    // Kept until the window manager has told the frame it really gives.
    keptOuter_ = *keptOuter;
    placedFrame_ = knownFrame_;
    placedFrameAssumed_ = !frameKnown_;
    if (inTile_) ownSize_ = (*keptOuter - knownFrame_).size();
    setGeometry(*keptOuter - knownFrame_);
  }
  PaintAfterWindowManager();
}

void TForm::Resize() {
  if (OnResize) TApplication::Dispatch(OnResize);
}

void TForm::Realign() {
  if (band_) band_->setGeometry(0, 0, width(), ownFrame_.top());
  for (QObject* object : children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->isWindow() || AlignOf(widget) != alClient) continue;
    widget->setGeometry(rect().marginsRemoved(ownFrame_));
    if (auto* aligning = dynamic_cast<TAligning*>(widget)) aligning->Realign();
  }
}

void TForm::showEvent(QShowEvent*) {
  WatchWindow();
  if (OnShow) TApplication::Dispatch(OnShow);
}

void TForm::resizeEvent(QResizeEvent*) {
  Realign();
  Resize();
  // The window manager redraws the frame for the new size after we see it.
  if (isVisible()) PaintAfterWindowManager();
}

void TForm::moveEvent(QMoveEvent*) {
  // On X11 the window manager's own events tell the frame.
  if (!ManagerFramed() || !isVisible() || X11Available()) return;
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
  if (!m.isNull() && Plausible(m)) {
    knownFrame_ = m;
    frameKnown_ = true;
  }
}

void TForm::paintEvent(QPaintEvent*) {
  if (!ownFrame_.isNull()) {
    // The sizing edges, raised as a frame's.
    QPainter p(this);
    const QRect r = rect();
    p.setPen(palette().color(QPalette::Shadow));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(1, ownFrame_.top(), 1, r.height() - 2);
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.width() - 2, ownFrame_.top(), r.width() - 2, r.height() - 2);
    p.drawLine(1, r.height() - 2, r.width() - 2, r.height() - 2);
  }
  if (OnPaint) TApplication::Dispatch(OnPaint);
}

void TForm::WatchWindow() {
  QWindow* window = windowHandle();
  if (!window || window == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = window;
  window->installEventFilter(this);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
    const bool exposed = watchedWindow_->isExposed();
    // Only an X11 window manager places and frames the window; elsewhere
    // nothing is waited for, so an idle window sets no timer.
    if (exposed && !exposed_ && !settled_ && X11Available()) settleTimer_.start();
    exposed_ = exposed;
    PaintAfterExpose();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm::PaintAfterExpose() {
  if (exposePaintPending_) return;
  exposePaintPending_ = true;
  // Queued, so that it runs once Qt has painted what was exposed.
  QMetaObject::invokeMethod(
      this,
      [this] {
        exposePaintPending_ = false;
        if (watchedWindow_ && watchedWindow_->isExposed()) RaisePaint();
      },
      Qt::QueuedConnection);
}

void TForm::PaintAfterWindowManager() { framePaintTimer_.start(); }

void TForm::RaisePaint() {
  if (isVisible() && OnPaint) TApplication::Dispatch(OnPaint);
}

namespace {
Qt::CursorShape SizingCursor(int edges) {
  switch (edges) {
    case Qt::LeftEdge | Qt::TopEdge:
    case Qt::RightEdge | Qt::BottomEdge: return Qt::SizeFDiagCursor;
    case Qt::RightEdge | Qt::TopEdge:
    case Qt::LeftEdge | Qt::BottomEdge: return Qt::SizeBDiagCursor;
    case Qt::LeftEdge:
    case Qt::RightEdge: return Qt::SizeHorCursor;
    case Qt::TopEdge:
    case Qt::BottomEdge: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

// Only the own sizing edges reach the window itself: its panel covers the rest.
void TForm::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int edges = isMaximized() ? 0 : SizingEdgesAt(p.x(), p.y(), width(), height(), ownFrame_);
  if (event->button() == Qt::LeftButton && edges && windowHandle() &&
      windowHandle()->startSystemResize(Qt::Edges(edges)))
    return;
  QWidget::mousePressEvent(event);
}

void TForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const int edges = isMaximized() ? 0 : SizingEdgesAt(p.x(), p.y(), width(), height(), ownFrame_);
  if (edges) setCursor(SizingCursor(edges));
  else unsetCursor();
  QWidget::mouseMoveEvent(event);
}

void TForm::changeEvent(QEvent* event) {
  // The window manager redraws the title bar in its active or inactive look.
  if (event->type() == QEvent::ActivationChange && isVisible()) PaintAfterWindowManager();
  if (band_ && (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange))
    band_->update();
  QWidget::changeEvent(event);
}

void TForm::closeEvent(QCloseEvent* event) {
  bool closed = true;
  if (OnClose) {
    TApplication::HandlerScope busy;
    try {
      OnClose();
    } catch (const std::exception& e) {
      // At the session's end nobody is there to answer a box: the program ends.
      if (!SessionEnding()) {
        closed = false;
        TApplication::ShowException(e);
      }
    }
  }
  if (closed) event->accept();
  else event->ignore();
}
