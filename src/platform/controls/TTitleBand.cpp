#include "TTitleBand.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "title_band.h"
#include "x11_support.h"

TTitleBand::TTitleBand(QWidget* window) : QWidget(window) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAccessibleName(QStringLiteral("Title bar"));
}

void TTitleBand::BeginLettering() {
  pending_.clear();
  pendingEnd_ = 0;
}

void TTitleBand::AddLetter(QPoint topLeft, const QString& text, const QFont& font, QColor colour) {
  pending_.push_back({topLeft, text, font, colour});
  pendingEnd_ = std::max(pendingEnd_, topLeft.x() + QFontMetrics(font).horizontalAdvance(text));
}

void TTitleBand::EndLettering() {
  const bool same = pending_.size() == letters_.size() &&
                    std::equal(pending_.begin(), pending_.end(), letters_.begin(), [](const Drawn& a, const Drawn& b) {
                      return a.at == b.at && a.text == b.text && a.font == b.font && a.colour == b.colour;
                    });
  if (same) return;  // every layout letters again: repaint only a change
  letters_.swap(pending_);
  letteringEnd_ = pendingEnd_;
  update();
}

void TTitleBand::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool active = window()->isActiveWindow();
  const QPalette& pal = palette();
  // The lettering is light (the button highlight and face colours): the band
  // is the palette's selection colour while the window is active, a dark
  // grey while it is not, as classic title bars are.
  const QColor back = active ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Dark).darker(150);
  const QColor fore = active ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Button);
  p.fillRect(rect(), back);
  const TitleBandLayout l = LayOutTitleBand(width(), height(), letteringEnd_);

  const QIcon icon = window()->windowIcon().isNull() ? QApplication::windowIcon() : window()->windowIcon();
  if (!icon.isNull()) icon.paint(&p, l.icon);

  p.save();
  p.setClipRect(QRect(0, 0, l.letteringRight, height()));
  for (const Drawn& d : letters_) {
    p.setFont(d.font);
    p.setPen(d.colour);
    p.drawText(d.at.x(), d.at.y() + QFontMetrics(d.font).ascent(), d.text);
  }
  p.restore();

  if (!l.caption.isEmpty()) {
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(fore);
    const QString caption = QFontMetrics(f).elidedText(window()->windowTitle(), Qt::ElideRight, l.caption.width());
    p.drawText(l.caption, Qt::AlignVCenter | Qt::AlignLeft, caption);
  }

  const auto button = [&](const QRect& r, Button b) {
    if (hovered_ == b || pressed_ == b) {
      const QColor hover = b == Button::Close ? QColor(0xC4, 0x2B, 0x1C) : fore;
      p.fillRect(r, pressed_ == b ? hover.darker(130) : (b == Button::Close ? hover : QColor(hover.red(), hover.green(), hover.blue(), 60)));
    }
    p.setPen(QPen(fore, 1.5));
    const QRectF g = QRectF(r).adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
    switch (b) {
      case Button::Minimise: p.drawLine(g.bottomLeft(), g.bottomRight()); break;
      case Button::Maximise:
        if (window()->isMaximized()) {
          p.drawRect(g.adjusted(0, 2, -2, 0));
          p.drawPolyline(QPolygonF({g.topLeft() + QPointF(2, 2), g.topLeft() + QPointF(2, 0), g.topRight(),
                                    g.bottomRight() - QPointF(0, 2), g.bottomRight() - QPointF(2, 2)}));
        } else {
          p.drawRect(g);
        }
        break;
      case Button::Close:
        p.setRenderHint(QPainter::Antialiasing);
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
        p.setRenderHint(QPainter::Antialiasing, false);
        break;
      case Button::None: break;
    }
  };
  button(l.minimise, Button::Minimise);
  button(l.maximise, Button::Maximise);
  button(l.close, Button::Close);
}

TTitleBand::Button TTitleBand::ButtonAt(QPoint pos) const {
  const TitleBandLayout l = LayOutTitleBand(width(), height(), letteringEnd_);
  if (l.minimise.contains(pos)) return Button::Minimise;
  if (l.maximise.contains(pos)) return Button::Maximise;
  if (l.close.contains(pos)) return Button::Close;
  return Button::None;
}

void TTitleBand::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (event->button() == Qt::RightButton) {
    ShowWindowMenu(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  if (const Button b = ButtonAt(pos); b != Button::None) {
    pressed_ = b;
    update();
    return;
  }
  QWidget* w = window();
  QWindow* handle = w->windowHandle();
  if (!handle) return;
  // The band's top rows are the window's upper sizing edge.
  const QMargins frame(0, height(), 0, 0);
  const QPoint inWindow = mapTo(w, pos);
  if (const int edges = SizingEdgesAt(inWindow.x(), inWindow.y(), w->width(), w->height(), frame);
      edges && !w->isMaximized()) {
    if (handle->startSystemResize(Qt::Edges(edges))) return;
  }
  // The move starts once the pointer goes: a press that stays is a click,
  // and two of them a double click, which the manager's move would swallow.
  drag_ = Drag{WindowPlace ? WindowPlace() : QPoint(), event->globalPosition().toPoint(), false};
}

void TTitleBand::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ && (event->buttons() & Qt::LeftButton)) {
    const QPoint pointer = event->globalPosition().toPoint();
    if (!drag_->ours) {
      if ((pointer - drag_->pointer).manhattanLength() < QApplication::startDragDistance()) return;
      // The manager's move, from the pressed point: the window catches up
      // with the pointer's way so far. Elsewhere (Wayland) the compositor's.
      const qreal ratio = window()->devicePixelRatioF();
      QWindow* handle = window()->windowHandle();
      if (X11StartMove(window(), (QPointF(drag_->pointer) * ratio).toPoint()) ||
          (handle && handle->startSystemMove())) {
        drag_.reset();
        return;
      }
      // No manager takes the move: the program moves the window, from where
      // it was at the press by as far as the pointer has gone since.
      if (!WindowPlace || !MoveWindowTo) {
        drag_.reset();
        return;
      }
      drag_->ours = true;
    }
    MoveWindowTo(drag_->place + pointer - drag_->pointer);
    return;
  }
  const Button over = ButtonAt(event->position().toPoint());
  if (over != hovered_) {
    hovered_ = over;
    update();
  }
  // The sizing cursor over the upper edge.
  const QPoint inWindow = mapTo(window(), event->position().toPoint());
  const Qt::Edges edges = window()->isMaximized() ? Qt::Edges()
                    : Qt::Edges(SizingEdgesAt(inWindow.x(), inWindow.y(), window()->width(), window()->height(),
                                    QMargins(0, height(), 0, 0)));
  if (edges == (Qt::TopEdge | Qt::LeftEdge)) setCursor(Qt::SizeFDiagCursor);
  else if (edges == (Qt::TopEdge | Qt::RightEdge)) setCursor(Qt::SizeBDiagCursor);
  else if (edges == Qt::TopEdge) setCursor(Qt::SizeVerCursor);
  else unsetCursor();
}

void TTitleBand::mouseReleaseEvent(QMouseEvent* event) {
  drag_.reset();
  if (event->button() != Qt::LeftButton || pressed_ == Button::None) return;
  const Button b = pressed_;
  pressed_ = Button::None;
  update();
  if (ButtonAt(event->position().toPoint()) == b) Press(b);
}

void TTitleBand::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (ButtonAt(event->position().toPoint()) != Button::None) {
    mousePressEvent(event);  // a quick second click on a button is a click
    return;
  }
  ToggleMaximised();
}

void TTitleBand::leaveEvent(QEvent*) {
  if (hovered_ == Button::None) return;
  hovered_ = Button::None;
  update();
}

void TTitleBand::Press(Button b) {
  QWidget* w = window();
  switch (b) {
    case Button::Minimise: w->showMinimized(); break;
    case Button::Maximise: ToggleMaximised(); break;
    case Button::Close: w->close(); break;
    case Button::None: break;
  }
}

void TTitleBand::ToggleMaximised() {
  QWidget* w = window();
  w->setWindowState(w->windowState() ^ Qt::WindowMaximized);
  update();
}

void TTitleBand::ShowWindowMenu(QPoint screenPos) {
  if (X11ShowWindowMenu(window(), screenPos)) return;
  // A manager without a window menu of its own: the band's three actions.
  QMenu menu(this);
  QWidget* w = window();
  menu.addAction(QStringLiteral("Minimise"), w, [w] { w->showMinimized(); });
  menu.addAction(w->isMaximized() ? QStringLiteral("Restore") : QStringLiteral("Maximise"), this,
                 [this] { ToggleMaximised(); });
  menu.addSeparator();
  menu.addAction(QStringLiteral("Close"), w, [w] { w->close(); });
  menu.exec(screenPos);
}
