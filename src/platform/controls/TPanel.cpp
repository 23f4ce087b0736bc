#include "TPanel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "TApplication.h"

TPanel::TPanel(QWidget* parent) : TControl<QWidget>(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  // Moves arrive without a button held too, so a drag can be tested live.
  setMouseTracking(true);
}

void TPanel::SetBevelOuter(TBevelCut bevel) {
  if (bevel == bevelOuter_) return;
  const bool wasOn = SwitchOn();
  bevelOuter_ = bevel;
  Realign();
  update();
  if (actsAsSwitch_ && wasOn != SwitchOn() && QAccessible::isActive()) {
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void TPanel::SetActsAsSwitch(bool on) {
  actsAsSwitch_ = on;
  // Tab reaches it; a click leaves the focus where it was (in the editor).
  setFocusPolicy(on ? Qt::TabFocus : Qt::NoFocus);
}

void TPanel::SetBevelWidth(int width) {
  bevelWidth_ = std::max(1, width);
  Realign();
  update();
}

void TPanel::SetCaption(const QString& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  update();
}

QRect TPanel::ClientArea() const {
  const int inset = bevelOuter_ == bvNone ? 0 : bevelWidth_;
  return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::Realign() {
  if (realigning_) return;
  realigning_ = true;
  QRect area = ClientArea();
  // Bottom-aligned children first, then the client-aligned one takes the rest.
  for (QObject* object : children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || AlignOf(widget) != alBottom) continue;
    // The bar keeps its own height even when the window is too small for it.
    const int h = widget->height();
    widget->setGeometry(area.left(), area.bottom() + 1 - h, std::max(0, area.width()), h);
    // A hidden window gets its resize events late; lay the child out now.
    if (auto* aligning = dynamic_cast<TAligning*>(widget)) aligning->Realign();
    area.setBottom(area.bottom() - h);
  }
  for (QObject* object : children()) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || AlignOf(widget) != alClient) continue;
    widget->setGeometry(area.left(), area.top(), std::max(0, area.width()), std::max(0, area.height()));
    if (auto* aligning = dynamic_cast<TAligning*>(widget)) aligning->Realign();
  }
  realigning_ = false;
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (bevelOuter_ != bvNone) {
    // Three shades of the palette, so that raised and lowered stay apart in
    // light and dark themes alike: the outer ring from light and shadow,
    // the inner rings with mid on the shaded side.
    const QColor light = palette().color(QPalette::Light);
    const QColor mid = palette().color(QPalette::Mid);
    const QColor shadow = palette().color(QPalette::Shadow);
    const bool raised = bevelOuter_ == bvRaised;
    // A switch shows its state in two rings even with a one-pixel bevel.
    const int rings = actsAsSwitch_ ? std::max(2, bevelWidth_) : bevelWidth_;
    for (int i = 0; i < rings; ++i) {
      const QColor topLeft = raised ? light : (i == 0 ? shadow : mid);
      const QColor bottomRight = raised ? (i == 0 ? shadow : mid) : light;
      // QRect's right() and bottom() are already the last pixel inside.
      const QRect r = rect().adjusted(i, i, -i, -i);
      p.setPen(topLeft);
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(bottomRight);
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
  }
  if (actsAsSwitch_ && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = ClientArea().adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
  if (!caption_.isEmpty()) {
    p.setFont(font());
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(ClientArea(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
  }
}

void TPanel::resizeEvent(QResizeEvent*) { Realign(); }

void TPanel::mousePressEvent(QMouseEvent* event) {
  // Qt grabs the mouse for the pressed widget until release: the capture.
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::LeftButton) leftPressed_ = true;
  holdsMouse_ = true;
  if (OnMouseDown) TApplication::Dispatch([&] { OnMouseDown(event->button(), pos.x(), pos.y()); });
}

void TPanel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->buttons() == Qt::NoButton) holdsMouse_ = false;  // the release went elsewhere
  // Qt hands a child's unused moves up to its parent. Those of a press on a
  // child (a tab, the editor) are not this panel's: taken as its own, they
  // would drag the window from a stale origin. Nor is hovering over a child.
  const bool own = holdsMouse_ || (event->buttons() == Qt::NoButton && !childAt(pos));
  if (!own) {
    event->ignore();
    return;
  }
  if (OnMouseMove) TApplication::Dispatch([&] { OnMouseMove(pos.x(), pos.y()); });
}

void TPanel::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = leftPressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) leftPressed_ = false;
  if (event->buttons() == Qt::NoButton) holdsMouse_ = false;
  if (click && OnClick) TApplication::Dispatch(OnClick);
}

void TPanel::keyPressEvent(QKeyEvent* event) {
  if (actsAsSwitch_ && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    spacePressed_ = true;
    event->accept();
    return;
  }
  TControl<QWidget>::keyPressEvent(event);
}

void TPanel::keyReleaseEvent(QKeyEvent* event) {
  // Flips on release, as a push button clicks.
  if (actsAsSwitch_ && event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    const bool click = spacePressed_;
    spacePressed_ = false;
    event->accept();
    if (click && OnClick) TApplication::Dispatch(OnClick);
    return;
  }
  TControl<QWidget>::keyReleaseEvent(event);
}

void TPanel::focusInEvent(QFocusEvent* event) {
  TControl<QWidget>::focusInEvent(event);
  update();
}

void TPanel::focusOutEvent(QFocusEvent* event) {
  spacePressed_ = false;
  TControl<QWidget>::focusOutEvent(event);
  update();
}

void TPanel::mouseDoubleClickEvent(QMouseEvent*) {
  // The second press of a double click is no click: a fast double click flips a switch once.
}
