// Ctrl+F's find field: it takes the button bar's place, at the bar's height,
// until Escape, or Enter on an empty field. Typing finds as it goes; Enter
// and F3 go to the next match, Shift+Enter and Shift+F3 to the previous.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "sheet_finder.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TMemo;
class TPanel;

class FindBar : public QWidget {
 public:
  // Lies over the bar's controls inside `bar`, hidden until Open.
  FindBar(TPanel* bar, TMemo* memo, SheetFinder::Sheets sheets);

  void Open();   // shown, the field focused with its text selected
  void Close();  // the bar's controls back, the editor focused
  bool IsOpen() const { return isVisible(); }
  // F3 and Shift+F3: the next or previous match of the field's text,
  // opening the field if it is closed.
  void FindAgain(bool forward);

  QLineEdit* Field() const { return field_; }
  QLabel* Status() const { return status_; }
  SheetFinder* Finder() const { return finder_; }

  // The texts users and screen readers meet.
  static const QString kNotFound;
  static const QString kFieldName;
  static const QString kFieldTip;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Typed(const QString& text);
  void Search(SheetFinder::From from);
  void Done(SheetFinder::Outcome outcome);
  void ShowNotFound(bool notFound);

  TPanel* bar_;
  TMemo* memo_;
  SheetFinder* finder_;
  QLineEdit* field_;
  QLabel* status_;
  QToolButton* previous_;
  QToolButton* next_;
  QToolButton* close_;
  std::vector<QPointer<QWidget>> hidden_;  // the bar's controls this field covers
  bool failureTold_ = false;                // since the field opened, or a search got through
};
