// The small buttons and labels of the bars that take the button bar's place
// (Ctrl+F's find field, Ctrl+H's history).
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QToolButton;
class TPanel;

// The widget takes the bar's height, however small the font.
void FitBarHeight(QWidget* w);
// A small button that never takes the focus: the keys stay with the bar.
QToolButton* MakeBarButton(QWidget* parent, const QString& text, const QString& name, const QString& tip);

// `cover` takes the bar's place: the bar's own controls step aside (returned,
// for UncoverBar) and `cover` shows on top.
std::vector<QPointer<QWidget>> CoverBar(TPanel* bar, QWidget* cover);
// `cover` goes and the controls it covered come back.
void UncoverBar(QWidget* cover, std::vector<QPointer<QWidget>>& covered);
