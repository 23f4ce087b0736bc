#include "TButton.h"

#include "TApplication.h"

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent) {
  // Buttons do not take the focus from the editor, so typing goes on after a click.
  setFocusPolicy(Qt::NoFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) TApplication::Dispatch(OnClick);
  });
}
