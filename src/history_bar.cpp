/*
 * Lets the user page through a sheet's stored texts inside the editor itself, so the current text
 * has to be set aside first. Open saves that text with its modified flag, caret and scroll, holds
 * the shown sheet and makes the editor read only. Show then loads one version at a time. Close
 * puts the saved text back, while Restore leaves the version in the editor and stores it; both end
 * in Leave, which lifts the hold and the read-only state. Keys reach Key from the bar's own focus
 * or through the event filter on the editor.
 */
#include "history_bar.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "TControl.h"
#include "TMemo.h"
#include "TPanel.h"
#include "bar_buttons.h"
#include "accessibility.h"
#include "shown_sheet.h"
#include "text_format.h"

const QString HistoryBar::kTip = QStringLiteral(
    "Earlier texts of this sheet (Ctrl+H): Left older, Right newer, Enter restores the shown text, "
    "Escape or Ctrl+H returns to the current text");

namespace {

// Puts the caret and the scroll back where they were, as far as the text reaches.
void PlaceCaret(TMemo* memo, int anchor, int caret, int scroll) {
  // characterCount includes the closing paragraph mark: "abc" counts 4, so the last caret place is
  // 3, and an empty text gives 0.
  const int end = memo->document()->characterCount() - 1;
  QTextCursor c(memo->document());
  c.setPosition(std::clamp(anchor, 0, end));
  // The anchor was set first and is kept here, so a selection made backwards keeps its direction.
  c.setPosition(std::clamp(caret, 0, end), QTextCursor::KeepAnchor);
  memo->setTextCursor(c);
  // The scroll comes last because setting the cursor may itself scroll the editor to show the
  // caret.
  memo->verticalScrollBar()->setValue(scroll);
}

}  // namespace

// `current` is kept as a reference: each Open reads the sheet number of that moment, so the
// variable must outlive the bar.
HistoryBar::HistoryBar(TPanel* bar, TMemo* memo, ShownSheet& shown, const std::int32_t& current)
    : QWidget(bar), bar_(bar), memo_(memo), shown_(shown), current_(current) {
  SetAlign(this, alClient);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  setFocusPolicy(Qt::StrongFocus);
  setToolTip(kTip);
  setAccessibleDescription(kTip);
  hide();

  status_ = new QLabel(this);
  status_->setTextFormat(Qt::PlainText);
  FitBarHeight(status_);
  QSizePolicy wide = status_->sizePolicy();
  // The label's text must not dictate a width; the label takes whatever the buttons leave.
  wide.setHorizontalPolicy(QSizePolicy::Ignored);
  status_->setSizePolicy(wide);
  older_ = MakeBarButton(this, QStringLiteral("<"), QStringLiteral("Older text"), QStringLiteral("Older text (Left)"));
  newer_ = MakeBarButton(this, QStringLiteral(">"), QStringLiteral("Newer text"), QStringLiteral("Newer text (Right)"));
  restore_ = MakeBarButton(this, QStringLiteral("Restore"), QStringLiteral("Restore this text"),
                        QStringLiteral("Make the shown text the sheet's text (Enter)"));
  close_ = MakeBarButton(this, QStringLiteral("x"), QStringLiteral("Close history"),
                      QStringLiteral("Back to the current text (Escape, Ctrl+H)"));

  auto* row = new QHBoxLayout(this);
  row->setSizeConstraint(QLayout::SetNoConstraint);
  row->setContentsMargins(3, 1, 1, 1);
  row->setSpacing(2);
  row->addWidget(status_, 1);
  row->addWidget(older_);
  row->addWidget(newer_);
  row->addWidget(restore_);
  row->addWidget(close_);

  connect(older_, &QToolButton::clicked, this, [this] { Step(-1); });
  connect(newer_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(restore_, &QToolButton::clicked, this, [this] { Restore(); });
  connect(close_, &QToolButton::clicked, this, [this] { Close(); });
  memo_->installEventFilter(this);
}

void HistoryBar::Toggle() {
  if (IsOpen()) {
    Close();
  } else {
    Open();
  }
}

void HistoryBar::Open() {
  if (IsOpen()) return;
  // What was typed is the current text from here on, safe in its file;
  // should that store fail, its error is shown and nothing opens.
  if (memo_->document()->isModified()) shown_.Store();
  sheet_ = current_;
  versions_ = SheetVersions(sheet_);
  // Oldest first lets a step of -1 mean older, and leaves the index just past the last version for
  // the current text.
  std::reverse(versions_.begin(), versions_.end());
  currentText_ = memo_->Lines.Text();
  currentModified_ = memo_->document()->isModified();
  const QTextCursor cursor = memo_->textCursor();
  anchor_ = cursor.anchor();
  caret_ = cursor.position();
  scroll_ = memo_->verticalScrollBar()->value();
  shown_.Hold(true);
  memo_->setReadOnly(true);

  hidden_ = CoverBar(bar_, this);
  setFocus(Qt::ShortcutFocusReason);
  // With position_ already at the end, Show loads nothing and only fills in the label and the
  // buttons.
  position_ = VersionCount();
  showingEarlier_ = false;
  Show(position_);
}

// Does nothing while closed, so callers need not ask first. The text goes back before Leave, which
// drops the saved copy.
void HistoryBar::Close() {
  if (!IsOpen()) return;
  PutBackCurrentText();
  Leave();
}

void HistoryBar::Step(int direction) {
  if (!IsOpen()) return;
  // With 3 versions the range is 0 to 3; a step beyond either end changes nothing and announces
  // nothing.
  const int to = std::clamp(position_ + direction, 0, VersionCount());
  if (to != position_) Show(to);
}

void HistoryBar::Restore() {
  if (!IsOpen()) return;
  if (position_ == VersionCount()) {
    Close();  // the current text is the sheet's already
    return;
  }
  // Worked out before Leave, which empties versions_ and resets position_.
  const QString when =
      When(static_cast<std::time_t>(versions_[position_].time / 1000), std::time(nullptr));
  Leave();
  Announce(QStringLiteral("Sheet %1: the text of %2 restored").arg(sheet_).arg(when));
  // A failed store is shown as every store's is; the text stays in the editor
  // as an edit, which the autosave tries again.
  shown_.StoreRestored();
}

void HistoryBar::Show(int position) {
  // A damaged version is skipped, and left out, in the direction of the step.
  const int direction = position < position_ ? -1 : 1;
  // Every pass either breaks or erases one version, so the loop ends even when none can be read.
  for (;;) {
    if (position >= VersionCount()) {
      position = VersionCount();
      PutBackCurrentText();
      break;
    }
    if (position < 0) {
      position = position_;  // nothing older can be read: the editor still shows this one
      break;
    }
    std::string bytes;
    if (SheetHistory::Read(versions_[position], bytes)) {
      try {
        memo_->Lines.SetText(TakeAsCrLf(std::move(bytes)));
        // Each version gets the caret saved at Open, so a short text in between does not lose the
        // place for longer ones.
        PlaceCaret(memo_, anchor_, caret_, scroll_);
        showingEarlier_ = true;
        break;
      } catch (const std::exception&) {
        // Too long for the editor: skipped as well.
      }
    }
    // Stepping older from 3 to an unreadable 2: the shown text slides down to index 2, so
    // position_ follows, and 1 is tried next. Stepping newer, the next version slides into the
    // freed index, so `position` stays.
    versions_.erase(versions_.begin() + position);
    if (position_ > position) --position_;
    if (direction < 0) --position;
  }
  position_ = position;
  // The current text counts too: with 3 versions the oldest is "1 of 4" and the current text "4 of
  // 4".
  const int count = VersionCount() + 1;
  QString text;
  if (VersionCount() == 0) {
    text = QStringLiteral("Sheet %1: no earlier texts yet").arg(sheet_);
  } else if (position_ == VersionCount()) {
    text = QStringLiteral("Sheet %1, current text, %2 of %3").arg(sheet_).arg(count).arg(count);
  } else {
    const QString when =
        When(static_cast<std::time_t>(versions_[position_].time / 1000), std::time(nullptr));
    text = QStringLiteral("Sheet %1, %2, %3 of %4").arg(sheet_).arg(when).arg(position_ + 1).arg(count);
  }
  older_->setEnabled(position_ > 0);
  newer_->setEnabled(position_ < VersionCount());
  restore_->setEnabled(position_ < VersionCount());
  status_->setText(text);
  Announce(text);
}

// The bar holds the focus: its new name is spoken as each step ends.
void HistoryBar::Announce(const QString& text) {
  SetSpokenName(this, text);
  QAccessibleEvent alert(status_, QAccessible::Alert);
  // The name is set before the alert goes out, so a screen reader that asks for it gets the new
  // text.
  status_->setAccessibleName(text);
  QAccessible::updateAccessibility(&alert);
}

// Only when the editor shows an earlier text: the current one is never set
// again for nothing (a large text takes a moment).
void HistoryBar::PutBackCurrentText() {
  if (!showingEarlier_) return;
  showingEarlier_ = false;
  memo_->Lines.SetText(currentText_);
  PlaceCaret(memo_, anchor_, caret_, scroll_);
  // Set after the text, so that replacing the text does not decide the flag.
  memo_->document()->setModified(currentModified_);
}

void HistoryBar::Leave() {
  // Asked before the bar is uncovered, since hiding a focused widget moves the focus away.
  const bool hadFocus = hasFocus() || isAncestorOf(QApplication::focusWidget());
  UncoverBar(this, hidden_);
  memo_->setReadOnly(false);
  shown_.Hold(false);
  versions_.clear();
  position_ = 0;
  showingEarlier_ = false;
  currentText_ = {};
  if (hadFocus || !memo_->hasFocus()) memo_->setFocus();
}

// Goes by calendar days, not by hours passed: at 00:10, a text from 23:50 is "yesterday 23:50".
// The C locale keeps day and month names English, like the rest of the label.
QString HistoryBar::When(std::time_t time, std::time_t now) {
  const QDateTime at = QDateTime::fromSecsSinceEpoch(time);
  const QDate today = QDateTime::fromSecsSinceEpoch(now).date();
  const QLocale c = QLocale::c();
  const QString clock = c.toString(at.time(), QStringLiteral("HH:mm"));
  if (at.date() == today) return QStringLiteral("today ") + clock;
  if (at.date() == today.addDays(-1)) return QStringLiteral("yesterday ") + clock;
  if (at.date().year() == today.year()) return c.toString(at, QStringLiteral("ddd d MMM HH:mm"));
  return c.toString(at, QStringLiteral("d MMM yyyy HH:mm"));
}

bool HistoryBar::Key(QKeyEvent* key) {
  // Shift and the keypad flag are let through, so the keypad's Enter restores as well.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  switch (key->key()) {
    case Qt::Key_Left:
      Step(-1);
      return true;
    case Qt::Key_Right:
      Step(1);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Restore();
      return true;
    case Qt::Key_Escape:
      Close();
      return true;
    default:
      return false;
  }
}

void HistoryBar::keyPressEvent(QKeyEvent* event) {
  if (!Key(event)) QWidget::keyPressEvent(event);
}

// A key that Key uses stops here; others go on to the read-only editor.
bool HistoryBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == memo_ && IsOpen() && event->type() == QEvent::KeyPress && Key(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}
