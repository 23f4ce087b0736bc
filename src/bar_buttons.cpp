/*
 * Helpers that build flat-fitting bar controls and swap a bar's visible children for a cover
 * widget, the list from CoverBar being what UncoverBar needs to undo it.
 */
#include "bar_buttons.h"

#include <QSizePolicy>
#include <QToolButton>

#include "TPanel.h"

void FitBarHeight(QWidget* w) {
  QSizePolicy policy = w->sizePolicy();
  policy.setVerticalPolicy(QSizePolicy::Ignored);
  w->setSizePolicy(policy);
}

QToolButton* MakeBarButton(QWidget* parent, const QString& text, const QString& name, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setAccessibleName(name);
  b->setToolTip(tip);
  b->setFocusPolicy(Qt::NoFocus);
  FitBarHeight(b);
  return b;
}

std::vector<QPointer<QWidget>> CoverBar(TPanel* bar, QWidget* cover) {
  std::vector<QPointer<QWidget>> covered;
  for (QObject* child : bar->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    // Controls already hidden stay off the list, or uncovering would show them.
    if (!w || w == cover || w->isHidden()) continue;
    covered.emplace_back(w);
    w->hide();
  }
  bar->Realign();
  cover->show();
  cover->raise();
  return covered;
}

void UncoverBar(QWidget* cover, std::vector<QPointer<QWidget>>& covered) {
  cover->hide();
  // A control deleted while covered has become a null QPointer and is skipped.
  for (const QPointer<QWidget>& w : covered)
    if (w) w->show();
  covered.clear();
}
