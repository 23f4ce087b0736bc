// Find across all sheets: the shown sheet is searched in the editor, a slice
// of a few milliseconds at a time, the other sheets in their files on a
// worker thread, so typing never waits for a search. Reaching a match in
// another sheet switches to it as a tab click does.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "text_search.h"

class TMemo;

class SheetFinder : public QObject {
 public:
  // What the finder asks of the window.
  struct Sheets {
    std::function<std::int32_t()> shown;  // the sheet whose text the editor holds
    std::function<std::int32_t()> count;
    std::function<std::string(std::int32_t)> path;  // its file
    // Switches as a tab click does; true when the editor then holds that sheet's text.
    std::function<bool(std::int32_t)> switchTo;
  };
  SheetFinder(TMemo* memo, Sheets sheets, QObject* parent);
  ~SheetFinder() override;

  enum class From {
    Selection,  // typing: the first match at or after the selection's start
    Next,       // the first match after the selection's start (or at the caret)
    Previous,   // the last match before the selection's start
  };
  enum class Outcome { Found, NotFound, Stopped, Failed };
  // Starts a search; one under way is dropped. In the shown sheet from the
  // selection, then the following sheets (the preceding ones for Previous),
  // round the end, and the shown sheet from its other end.
  void Find(const QString& needle, From from);
  void Cancel();
  bool Searching() const { return stage_ != Stage::Idle; }
  // Called once a search ends: a match selected, none anywhere, stopped (a
  // switch failed, or the sheets changed under it), or failed (the other
  // sheets' files could not be searched: Failure() tells why).
  std::function<void(Outcome)> OnDone;
  const std::exception_ptr& Failure() const { return failure_; }

 private:
  enum class Stage { Idle, Shown, Files, Switched, Wrapped };
  void ScanSlice();
  void StartScan(Stage stage, int position);
  void FilesFrom(std::size_t first);
  void FilesDone(std::uint64_t generation, int index, const std::exception_ptr& failure);
  void SwitchTo(std::size_t index);
  void Finish(Outcome outcome);
  void Fail(std::exception_ptr failure);
  void DocumentChanged();

  // The worker that reads the other sheets' files.
  struct Job {
    std::uint64_t generation;
    SearchPattern pattern;
    std::vector<std::string> paths;
    std::shared_ptr<std::atomic<bool>> cancel;
  };
  void Submit(Job job);
  void RunWorker();

  TMemo* memo_;
  Sheets sheets_;
  SearchPattern pattern_;
  bool forward_ = true;
  Stage stage_ = Stage::Idle;
  std::uint64_t generation_ = 0;
  std::int32_t origin_ = 0;            // the sheet shown when the search began
  std::vector<std::int32_t> order_;    // the other sheets, in search order
  std::size_t next_ = 0;               // the first of order_ not yet searched
  bool switching_ = false;
  std::exception_ptr failure_;  // why the last search failed

  // The editor scan: the block to look at next, and where in its line.
  int block_ = 0;
  std::optional<std::size_t> lineLimit_;  // the first line's start or end point

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;
  std::shared_ptr<std::atomic<bool>> running_;  // the cancel flag of the files search under way
  bool quit_ = false;
};
