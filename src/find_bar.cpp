/*
 * A search row that covers a bar while open and drives a SheetFinder over the sheets. Typing,
 * Enter and the arrow buttons end in Search, which starts the finder; its outcome comes back
 * through OnDone to Done, which sets the message and tint, reports a failure and returns the focus
 * to the field. Open keeps what CoverBar gives in hidden_ and Close hands it to UncoverBar, so the
 * two must stay paired.
 */
#include "find_bar.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <exception>

#include "TApplication.h"
#include "TControl.h"
#include "TMemo.h"
#include "TPanel.h"
#include "bar_buttons.h"

const QString FindBar::kNotFound = QStringLiteral("not found");
const QString FindBar::kFieldName = QStringLiteral("Find in all sheets");
const QString FindBar::kFieldTip =
    QStringLiteral("Find in all sheets (Ctrl+F): Enter or F3 next, Shift+Enter or Shift+F3 previous, Escape closes");

FindBar::FindBar(TPanel* bar, TMemo* memo, SheetFinder::Sheets sheets)
    : QWidget(bar), bar_(bar), memo_(memo), finder_(new SheetFinder(memo, std::move(sheets), this)) {
  SetAlign(this, alClient);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  hide();

  field_ = new QLineEdit(this);
  field_->setFrame(false);
  field_->setPlaceholderText(kFieldName);
  field_->setAccessibleName(kFieldName);
  field_->setToolTip(kFieldTip);
  field_->setClearButtonEnabled(false);
  FitBarHeight(field_);
  QSizePolicy wide = field_->sizePolicy();
  // The field's own width hint does not count: it takes what the label and buttons leave.
  wide.setHorizontalPolicy(QSizePolicy::Ignored);
  field_->setSizePolicy(wide);
  field_->installEventFilter(this);

  status_ = new QLabel(this);
  status_->setAccessibleName(QStringLiteral("Find result"));
  FitBarHeight(status_);
  previous_ = MakeBarButton(this, QStringLiteral("<"), QStringLiteral("Previous match"),
                         QStringLiteral("Previous match (Shift+F3, Shift+Enter)"));
  next_ = MakeBarButton(this, QStringLiteral(">"), QStringLiteral("Next match"), QStringLiteral("Next match (F3, Enter)"));
  close_ = MakeBarButton(this, QStringLiteral("x"), QStringLiteral("Close find"), QStringLiteral("Close find (Escape)"));

  auto* row = new QHBoxLayout(this);
  // Lets the row become narrower than its contents ask for, instead of forcing a minimum width on
  // this widget.
  row->setSizeConstraint(QLayout::SetNoConstraint);
  row->setContentsMargins(1, 1, 1, 1);
  row->setSpacing(2);
  row->addWidget(field_, 1);
  row->addWidget(status_);
  row->addWidget(previous_);
  row->addWidget(next_);
  row->addWidget(close_);

  // textEdited comes only from the user's edits, not from setText.
  connect(field_, &QLineEdit::textEdited, this, [this](const QString& text) { Typed(text); });
  connect(previous_, &QToolButton::clicked, this, [this] { Search(SheetFinder::From::Previous); });
  connect(next_, &QToolButton::clicked, this, [this] { Search(SheetFinder::From::Next); });
  connect(close_, &QToolButton::clicked, this, [this] { Close(); });
  finder_->OnDone = [this](SheetFinder::Outcome outcome) { Done(outcome); };
}

void FindBar::Open() {
  // On an open row only the focus and selection are renewed; covering again would overwrite
  // hidden_.
  if (!isVisible()) {
    hidden_ = CoverBar(bar_, this);
    failureTold_ = false;
  }
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

void FindBar::Close() {
  finder_->Cancel();
  ShowNotFound(false);
  // Asked before uncovering, which may move the focus.
  const bool hadFocus = isAncestorOf(QApplication::focusWidget());
  UncoverBar(this, hidden_);
  if (hadFocus || !memo_->hasFocus()) memo_->setFocus();
}

void FindBar::FindAgain(bool forward) {
  // The field keeps its text while closed, so this repeats the last search.
  if (!isVisible()) Open();
  Search(forward ? SheetFinder::From::Next : SheetFinder::From::Previous);
}

void FindBar::Typed(const QString& text) {
  if (text.isEmpty()) {
    finder_->Cancel();
    ShowNotFound(false);
    return;
  }
  Search(SheetFinder::From::Selection);
}

void FindBar::Search(SheetFinder::From from) {
  // The buttons and FindAgain come here without looking at the text.
  if (field_->text().isEmpty()) return;
  finder_->Find(field_->text(), from);
}

void FindBar::Done(SheetFinder::Outcome outcome) {
  ShowNotFound(outcome == SheetFinder::Outcome::NotFound);
  if (outcome == SheetFinder::Outcome::Failed) {
    // Told in the error box as a handler's failure is, once: every letter
    // typed after it would fail the same way.
    if (!failureTold_) {
      failureTold_ = true;
      const std::exception_ptr failure = finder_->Failure();
      TApplication::Dispatch([&failure] { std::rethrow_exception(failure); });
    }
  } else if (outcome != SheetFinder::Outcome::Stopped) {
    // A search that ran to its end lets the next failure be told again; a stopped one proves
    // nothing and leaves the flag.
    failureTold_ = false;
  }
  // A switch may have moved the focus; typing goes on in the field.
  if (isVisible() && outcome != SheetFinder::Outcome::Stopped) field_->setFocus();
}

void FindBar::ShowNotFound(bool notFound) {
  status_->setText(notFound ? kNotFound : QString());
  if (field_->accessibleDescription() != (notFound ? kNotFound : QString()))
    field_->setAccessibleDescription(notFound ? kNotFound : QString());
  // A red tint of the theme's own field colour: readable on light and dark themes.
  QPalette palette = field_->palette();
  // Read from this widget, not from the field, whose own Base may already be tinted and would grow
  // redder with each miss.
  const QColor base = this->palette().color(QPalette::Base);
  // White (1, 1, 1) becomes (1, 0.65, 0.65) and black (0.4, 0.05, 0.05); the factors keep each
  // channel within 1.
  const QColor tinted = QColor::fromRgbF(base.redF() * 0.6f + 0.4f, base.greenF() * 0.6f + 0.05f,
                                         base.blueF() * 0.6f + 0.05f);
  palette.setColor(QPalette::Base, notFound ? tinted : base);
  field_->setPalette(palette);
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool shift = key->modifiers() & Qt::ShiftModifier;
    switch (key->key()) {
      case Qt::Key_Escape:
        Close();
        // true keeps the key from the line edit; keys not handled here go on to it.
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        if (field_->text().isEmpty()) {
          Close();
        } else {
          Search(shift ? SheetFinder::From::Previous : SheetFinder::From::Next);
        }
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
