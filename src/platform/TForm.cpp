/*
 * Implements a top-level window whose reported place and size cover the frame the window manager
 * puts around it, while Qt's own size covers only the client area. The frame's margins are cached
 * from three sources: a request to the window manager, a comparison of outer and inner rectangles
 * while the window is visible, and a last reading before the border is dropped. Width, Height and
 * ApplyWindowFlags rely on that cache. Style setters end in ApplyWindowFlags, and size changes
 * pass through Realign before the resize handler runs.
 */
#include "TForm.h"

#include <QCloseEvent>
#include <QWindow>
#include <algorithm>

#include "TApplication.h"
#include "x11_support.h"

namespace {
// X11 cannot make a window larger than this, nor smaller than one pixel.
constexpr int kMaxClient = 32767;
// A request for 0 gives 1 and one for 40000 gives 32767.
int ClampClient(int v) { return std::clamp(v, 1, kMaxClient); }

// Walks the child tree depth first and tells each follower about the font above it. Child windows
// are skipped with everything below them.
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

TForm::TForm() : QWidget(nullptr) {
  // Closing only hides the window; the object stays with its owner and can be shown again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  Font.OnChange = [this] {
    setFont(Font.ToQFont());
    Canvas.Font.Assign(Font);
    PropagateFont(this, Font);
  };
}

void TForm::SetCaption(const QString& caption) {
  if (caption != windowTitle()) setWindowTitle(caption);
}

QMargins TForm::FrameExtents() const {
  if (borderStyle_ == bsNone) return {};
  if (isVisible()) {
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    // Equal rectangles mean no frame has been seen yet, so the remembered margins are the better
    // answer.
    if (!m.isNull()) return m;
  }
  return knownFrame_;
}

void TForm::LearnFrameExtents() {
  if (frameKnown_ || frameRequested_ || borderStyle_ == bsNone) return;
  // Set before the answer is known: a request that brings nothing is not repeated, so later Width
  // and Height calls do not wait again.
  frameRequested_ = true;
  if (auto extents = RequestFrameExtents(this, 300)) {
    knownFrame_ = *extents;
    frameKnown_ = true;
  }
}

int TForm::Left() const { return frameGeometry().x(); }
int TForm::Top() const { return frameGeometry().y(); }

int TForm::Width() const {
  // Before the window manager has framed the window, ask it what it will add.
  const_cast<TForm*>(this)->LearnFrameExtents();
  const QMargins m = FrameExtents();
  // A client 400 wide with 4 pixels of frame on either side reports 408.
  return width() + m.left() + m.right();
}

int TForm::Height() const {
  const_cast<TForm*>(this)->LearnFrameExtents();
  const QMargins m = FrameExtents();
  return height() + m.top() + m.bottom();
}

void TForm::SetLeft(int left) { move(left, Top()); }
void TForm::SetTop(int top) { move(Left(), top); }
void TForm::SetClientWidth(int w) {
  resize(ClampClient(w), height());
  Realign();  // a hidden window gets its resize event only when shown
}
void TForm::SetClientHeight(int h) {
  resize(width(), ClampClient(h));
  Realign();
}

void TForm::SetFormStyle(TFormStyle style) {
  if (style == formStyle_) return;
  formStyle_ = style;
  ApplyWindowFlags();
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style == borderStyle_) return;
  // Must happen before borderStyle_ changes, because FrameExtents returns empty margins once the
  // style is bsNone.
  if (isVisible() && style == bsNone) {
    // Remember the frame so that it can be given back its room later.
    const QMargins m = FrameExtents();
    if (!m.isNull()) {
      knownFrame_ = m;
      frameKnown_ = true;
    }
  }
  borderStyle_ = style;
  ApplyWindowFlags();
}

void TForm::ApplyWindowFlags() {
  Qt::WindowFlags flags = windowFlags() | Qt::Window;
  flags.setFlag(Qt::WindowStaysOnTopHint, formStyle_ == fsStayOnTop);
  flags.setFlag(Qt::FramelessWindowHint, borderStyle_ == bsNone);
  if (!isVisible() || !windowHandle()) {
    // Place and size are put back after setWindowFlags, so the new flags do not shift a hidden
    // window.
    const QPoint place = pos();
    const QSize size = this->size();
    setWindowFlags(flags);
    move(place);
    resize(size);
    return;
  }
  // setWindowFlags would hide and re-show the window and race the window
  // manager; changing the flags of the mapped window keeps it where it is.
  const QRect outer = frameGeometry();
  // This updates only the widget's record of its flags; the next line passes them to the native
  // window. Both are needed to keep the two in agreement.
  overrideWindowFlags(flags);
  windowHandle()->setFlags(flags);
  if (borderStyle_ == bsNone) {
    // Without a frame the client takes over the whole outer rectangle, so the window covers the
    // same part of the screen.
    setGeometry(outer);
  } else {
    if (!frameKnown_) LearnFrameExtents();
    // The reverse step: an outer rectangle at (100, 100) of 408 x 430 with margins 4, 26, 4, 4
    // leaves a client at (104, 126) of 400 x 400.
    setGeometry(outer - knownFrame_);
  }
}

void TForm::Resize() {
  if (OnResize) TApplication::Dispatch(OnResize);
}

void TForm::Realign() {
  for (QObject* object : children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->isWindow() || AlignOf(widget) != alClient) continue;
    widget->setGeometry(rect());
    // A container that was just resized lays out its own children in turn.
    if (auto* aligning = dynamic_cast<TAligning*>(widget)) aligning->Realign();
  }
}

void TForm::showEvent(QShowEvent*) {
  if (OnShow) TApplication::Dispatch(OnShow);
}

void TForm::resizeEvent(QResizeEvent*) {
  // Children get their new geometry first, so the OnResize handler sees the finished layout.
  Realign();
  Resize();
}

void TForm::moveEvent(QMoveEvent*) {
  if (borderStyle_ == bsNone || !isVisible()) return;
  const QRect outer = frameGeometry(), inner = geometry();
  const QMargins m(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                   outer.bottom() - inner.bottom());
  if (!m.isNull()) {
    knownFrame_ = m;
    frameKnown_ = true;
  }
}

void TForm::paintEvent(QPaintEvent*) {
  if (OnPaint) TApplication::Dispatch(OnPaint);
}

void TForm::closeEvent(QCloseEvent* event) {
  bool closed = true;
  if (OnClose) {
    try {
      // Called directly, since Dispatch would swallow the exception, and a failure here has to
      // keep the window open.
      OnClose();
    } catch (const std::exception& e) {
      closed = false;
      TApplication::ShowException(e);
    }
  }
  if (closed) event->accept();
  else event->ignore();
}
