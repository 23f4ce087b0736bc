#include "idle_caret.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimerEvent>

namespace {
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
      return true;
    default:
      return false;
  }
}
}  // namespace

IdleCaret::IdleCaret(std::chrono::milliseconds quietAfter) : quietAfter_(quietAfter) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  app->installEventFilter(this);
  ActiveChanged(QApplication::activeWindow() != nullptr);
}

IdleCaret::~IdleCaret() { Wake(); }

bool IdleCaret::eventFilter(QObject* watched, QEvent* event) {
  // Every event of the main thread passes here: only a type test for most.
  const QEvent::Type type = event->type();
  if (IsUserInput(type)) {
    Input();
  } else if (type == QEvent::WindowActivate) {
    ActiveChanged(true);
  } else if (type == QEvent::WindowDeactivate) {
    // From one window of ours to another (a dialog) the program stays active.
    ActiveChanged(QApplication::activeWindow() != nullptr);
  }
  return QObject::eventFilter(watched, event);
}

void IdleCaret::Input() {
  sinceInput_.start();
  Wake();
  if (active_ && !timer_.isActive()) timer_.start(static_cast<int>(quietAfter_.count()), this);
}

void IdleCaret::ActiveChanged(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active) {
    // Coming to the front counts as the user's doing.
    Input();
  } else {
    // Qt stops the caret of a window that loses the focus; nothing to watch.
    timer_.stop();
  }
}

void IdleCaret::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QObject::timerEvent(event);
    return;
  }
  // The timer is not restarted by every event; it fires once per quiet time
  // and goes on only for what is left of it since the last input.
  const auto left = quietAfter_ - std::chrono::milliseconds(sinceInput_.elapsed());
  if (left > std::chrono::milliseconds::zero()) {
    timer_.start(static_cast<int>(left.count()), this);
    return;
  }
  timer_.stop();
  GoQuiet();
}

void IdleCaret::GoQuiet() {
  if (quiet_) return;
  QStyleHints* hints = QGuiApplication::styleHints();
  if (hints == nullptr) return;
  quiet_ = true;
  flashTime_ = hints->cursorFlashTime();
  // A flash time of 0 makes Qt's text controls stop their blink timer and
  // draw the caret steadily.
  hints->setCursorFlashTime(0);
}

void IdleCaret::Wake() {
  if (!quiet_) return;
  quiet_ = false;
  if (QStyleHints* hints = QGuiApplication::styleHints()) hints->setCursorFlashTime(flashTime_);
}
