// Ctrl+H's history bar: it takes the button bar's place, as the find field
// does, and shows the shown sheet's earlier texts in the editor, read only.
// Left and Right (and "<", ">") step to older and newer texts, Enter makes the
// shown one the sheet's text (stored at once), Escape or Ctrl+H again brings
// back the current text and writes nothing.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "sheet_history.h"

class QLabel;
class QToolButton;
class ShownSheet;
class TMemo;
class TPanel;

class HistoryBar : public QWidget {
 public:
  // Lies over the bar's controls inside `bar`, hidden until Open.
  HistoryBar(TPanel* bar, TMemo* memo, ShownSheet& shown, const std::int32_t& current);

  // Stores what was typed, then shows the bar at the current text; Ctrl+H
  // while open closes it.
  void Toggle();
  void Open();
  // Back to the current text, nothing written; the bar's controls back.
  void Close();
  bool IsOpen() const { return isVisible(); }
  // One step: -1 older, +1 newer.
  void Step(int direction);
  // The shown earlier text becomes the sheet's text.
  void Restore();

  QLabel* Status() const { return status_; }
  // Which text the editor shows: 0 .. VersionCount()-1 the earlier texts,
  // oldest first; VersionCount() the current text.
  int Position() const { return position_; }
  int VersionCount() const { return static_cast<int>(versions_.size()); }

  static const QString kTip;

  // "today 14:05", "yesterday 09:12", "Mon 3 Mar 14:05", "3 Mar 2025 14:05"
  // for a time at `now`, local time.
  static QString When(std::time_t time, std::time_t now);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool Key(QKeyEvent* event);
  void Show(int position);
  void Announce(const QString& text);
  void PutBackCurrentText();
  void Leave();

  TPanel* bar_;
  TMemo* memo_;
  ShownSheet& shown_;
  const std::int32_t& current_;
  QLabel* status_;
  QToolButton* older_;
  QToolButton* newer_;
  QToolButton* restore_;
  QToolButton* close_;
  std::vector<QPointer<QWidget>> hidden_;  // the bar's controls this bar covers

  // While open: the sheet's versions (oldest first) and the current text.
  std::int32_t sheet_ = 0;
  std::vector<HistoryVersion> versions_;
  int position_ = 0;
  std::string currentText_;
  bool currentModified_ = false;
  bool showingEarlier_ = false;  // the editor shows one of versions_
  int anchor_ = 0;
  int caret_ = 0;
  int scroll_ = 0;
};
