// What the main window uses to notice another program's change of the shown
// sheet's file, and to show the user what became of the stores without a
// modal box.
#pragma once

#include <QFileSystemWatcher>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

// Watches the shown sheet's file and its folder through the toolkit's file
// watcher (inotify: no polling, nothing to do while nothing changes) and
// calls `changed` once things have been quiet for a moment, so a writer
// half-way through its file is not read.
class ShownSheetWatch : public QObject {
 public:
  ShownSheetWatch(QObject* parent, std::function<void()> changed);
  // The file to watch from now on; empty for none.
  void Watch(const std::string& path);

 private:
  void Changed();
  void Rearm();

  QFileSystemWatcher watcher_;
  QTimer settle_;
  QString file_;
  QString folder_;
  std::function<void()> changed_;
};

// A mark at the top right of the tab strip: "Sheet N not saved" while the
// shown sheet's stores fail, or for a while a notice of what the program did
// with another program's change. Its accessible name carries the whole text.
class StoreMark : public QLabel {
 public:
  explicit StoreMark(QWidget* parent);
  void ShowNotSaved(int sheet, const QString& reason);
  void ClearNotSaved();
  bool NotSavedShown() const { return notSaved_; }
  // Shown until the notice time has passed; a "not saved" mark goes first.
  void ShowNotice(const QString& shortText, const QString& fullText);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Present(const QString& shortText, const QString& fullText, bool warning);
  void Place();

  bool notSaved_ = false;
  QTimer noticeTime_;
};
