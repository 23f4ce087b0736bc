#include "sheet_stores.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "file_io.h"
#include "sheet_files.h"
#include "sheet_stamps.h"

namespace {

struct Store {
  std::string path;
  std::function<std::string()> bytes;
  StoreDone done;
  BeforeStore before;
  std::function<void()> task;  // a task instead of a store (no path)
};

class StoreQueue {
 public:
  void Add(Store store) {
    std::vector<StoreDone> dropped;
    {
    std::lock_guard lock(mutex_);
    // The waiting store of the same file would only be overwritten.
    std::erase_if(waiting_, [&](Store& s) {
      if (store.task || s.task || s.path != store.path) return false;
      if (s.done) dropped.push_back(std::move(s.done));
      return true;
    });
    waiting_.push_back(std::move(store));
    if (!started_) {
      // Detached: the queue is never destroyed, so stores queued late in the
      // program's life are never cut off by static destruction.
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    wake_.notify_all();
    }
    for (auto& done : dropped) done(StoreOutcome::Dropped, 0);
  }

  bool Pending(const std::string& path) {
    std::lock_guard lock(mutex_);
    return writingPath_ == path ||
           std::any_of(waiting_.begin(), waiting_.end(), [&](const Store& s) { return s.path == path; });
  }

  void Wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return waiting_.empty() && !writing_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !waiting_.empty(); });
      Store store = std::move(waiting_.front());
      waiting_.pop_front();
      writing_ = true;
      writingPath_ = store.path;
      lock.unlock();
      StoreOutcome outcome = StoreOutcome::Failed;
      int error = ENOMEM;
      try {
        // Checked right before the write, so the window for another
        // program's change to be lost is the write itself.
        if (store.task) {
          store.task();
        } else if (CompareWithDisk(store.path) == DiskChange::Changed) {
          outcome = StoreOutcome::Refused;
        } else {
          const std::string bytes = store.bytes();
          if (store.before) store.before(store.path, bytes);
          bool shortWrite = false;
          // A text the file holds already is not written again (nor flushed).
          error = HoldsUnchanged(store.path, bytes) ? 0
                                                    : ReplaceFile(store.path, bytes, NewFileMode::Private, shortWrite);
          if (error == 0) {
            RememberSheetBytes(store.path, bytes);
            outcome = StoreOutcome::Stored;
          }
        }
      } catch (...) {
        // No memory for the text: the file keeps its previous content.
      }
      if (store.done) store.done(outcome, error);
      store = {};  // free the text before the waiters go on
      lock.lock();
      writing_ = false;
      writingPath_.clear();
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Store> waiting_;
  bool writing_ = false;
  std::string writingPath_;
  bool started_ = false;
};

StoreQueue& Queue() {
  static StoreQueue* queue = new StoreQueue;
  return *queue;
}

}  // namespace

void QueueSheetStore(std::string path, std::function<std::string()> bytes, StoreDone done, BeforeStore before) {
  Queue().Add({std::move(path), std::move(bytes), std::move(done), std::move(before), {}});
}

void QueueSheetTask(std::function<void()> task) { Queue().Add({{}, {}, {}, {}, std::move(task)}); }

bool SheetStorePending(const std::string& path) { return Queue().Pending(path); }

void WaitForSheetStores() { Queue().Wait(); }
