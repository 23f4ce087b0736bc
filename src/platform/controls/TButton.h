// Stands for the push button; it shows the window font.
#pragma once

#include <QPushButton>
#include <functional>

#include "TControl.h"

class TButton : public TControl<QPushButton> {
 public:
  explicit TButton(QWidget* parent);

  QString Caption() const { return text(); }
  void SetCaption(const QString& caption) {
    if (caption != text()) setText(caption);
  }

  std::function<void()> OnClick;

  QSize sizeHint() const override { return size(); }
  QSize minimumSizeHint() const override { return {0, 0}; }
};
