// Stores of sheet files on a background thread, so that writing a large sheet
// never holds the editor. Stores run one at a time in the order queued, and
// every operation of sheet_files.h first waits for the stores queued before
// it: a later write never lands before an earlier store, and no rename or
// deletion moves or removes a file that a store is still to write.
#pragma once

#include <functional>
#include <string>

enum class StoreOutcome {
  Stored,
  Failed,   // the file keeps its previous content (full disk, no permission)
  Refused,  // another program changed the file since this one last read or
            // wrote it (sheet_stamps.h): left as it is, for the caller to sort out
  Dropped,  // a newer store of the same path took its place
};

// Queues a store to `path`: `bytes` runs on the background thread and gives
// the file's new content, which replaces the file atomically as
// WriteTextFile does, unless the file on disk is no longer what this program
// last read or wrote there. A store of the same path still waiting in the
// queue is dropped, since this one holds newer text. `done`, when given, is
// told the outcome, with the errno of a failure, on the background thread.
// `before`, when given, runs on the background thread right before the
// write, with the new content, while the file still holds the old (the
// sheet's history keeps what is replaced).
using StoreDone = std::function<void(StoreOutcome, int error)>;
using BeforeStore = std::function<void(const std::string& path, const std::string& bytes)>;
void QueueSheetStore(std::string path, std::function<std::string()> bytes, StoreDone done = {},
                     BeforeStore before = {});

// Runs `task` on the background thread, in order with the stores.
void QueueSheetTask(std::function<void()> task);

// Whether a store of the path is waiting or being written.
bool SheetStorePending(const std::string& path);

// Returns once every store queued so far has finished.
void WaitForSheetStores();
