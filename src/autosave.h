// When the shown sheet's text is stored of the program's own accord: once the
// user has changed it, within two seconds, never while a handler or a modal
// box runs.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QTextDocument;

// A store follows a pause in typing this long, and comes at the latest this
// long after the first change not yet stored: the other half second of the
// two is for copying, encoding, writing and flushing a large sheet, also on
// a busy machine.
inline constexpr std::chrono::milliseconds kAutosavePause{500};
inline constexpr std::chrono::milliseconds kAutosaveDeadline{1500};

// The two timers run only while a store is pending, so an idle program sets
// none. Loads and stores leave the document unmodified; only the user's edits
// start them.
class Autosave : public QObject {
 public:
  // `store` runs once the program is idle after a store fell due.
  Autosave(QObject* parent, QTextDocument* document, std::function<void()> store);

  // A store is due now: it runs once no handler runs, one at a time.
  void Due();
  // A store of the whole text is under way: nothing is due until the next edit.
  void Stop();
  // A store failed: the edit is tried again by the deadline, and at every change.
  void Retry();

 private:
  void Edited();

  QTextDocument* document_;
  std::function<void()> store_;
  QTimer pause_;     // restarted by every change: a store after a pause
  QTimer deadline_;  // from the first change not yet stored
  bool waiting_ = false;
};
