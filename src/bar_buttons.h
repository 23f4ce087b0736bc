// The small buttons and labels of the bars that take the button bar's place
// (Ctrl+F's find field, Ctrl+H's history).
#pragma once

#include <QString>

class QToolButton;
class QWidget;

// The widget takes the bar's height, however small the font.
void FitBarHeight(QWidget* w);
// A small button that never takes the focus: the keys stay with the bar.
QToolButton* MakeBarButton(QWidget* parent, const QString& text, const QString& name, const QString& tip);
