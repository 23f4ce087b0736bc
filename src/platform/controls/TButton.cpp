#include "TButton.h"

#include "TApplication.h"

TButton::TButton(QWidget* parent) : TControl<QPushButton>(parent) {
  // Tab reaches the buttons and Space presses them; a click does not take
  // the focus from the editor, so typing goes on after it.
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QPushButton::clicked, this, [this] {
    if (OnClick) TApplication::Dispatch(OnClick);
  });
}
