#include "bar_buttons.h"

#include <QSizePolicy>
#include <QToolButton>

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
