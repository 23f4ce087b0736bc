#include "sheet_stores.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "file_io.h"
#include "sheet_files.h"

namespace {

struct Store {
  std::string path;
  std::function<std::string()> bytes;
};

class StoreQueue {
 public:
  void Add(Store store) {
    std::lock_guard lock(mutex_);
    // The waiting store of the same file would only be overwritten.
    std::erase_if(waiting_, [&](const Store& s) { return s.path == store.path; });
    waiting_.push_back(std::move(store));
    if (!started_) {
      // Detached: the queue is never destroyed, so stores queued late in the
      // program's life are never cut off by static destruction.
      std::thread([this] { Run(); }).detach();
      started_ = true;
    }
    wake_.notify_all();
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
      lock.unlock();
      try {
        bool shortWrite = false;
        ReplaceFile(store.path, store.bytes(), NewFileMode::Private, shortWrite);
      } catch (...) {
        // No memory for the text: the file keeps its previous content.
      }
      store = {};  // free the text before the waiters go on
      lock.lock();
      writing_ = false;
      idle_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Store> waiting_;
  bool writing_ = false;
  bool started_ = false;
};

StoreQueue& Queue() {
  static StoreQueue* queue = new StoreQueue;
  return *queue;
}

}  // namespace

void QueueSheetStore(std::string path, std::function<std::string()> bytes) {
  Queue().Add({std::move(path), std::move(bytes)});
}

void WaitForSheetStores() { Queue().Wait(); }
