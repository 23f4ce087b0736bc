// Stores of sheet files on a background thread, so that writing a large sheet
// never holds the editor. Stores run one at a time in the order queued, and
// every operation of sheet_files.h first waits for the stores queued before
// it: a later write never lands before an earlier store, and no rename or
// deletion moves or removes a file that a store is still to write.
#pragma once

#include <functional>
#include <string>

// Queues a store to `path`: `bytes` runs on the background thread and gives
// the file's new content, which replaces the file atomically as
// WriteTextFile does. A store of the same path still waiting in the queue is
// dropped, since this one holds newer text. A failure is not reported: the
// caller stores again at its next change, and its own writes report.
void QueueSheetStore(std::string path, std::function<std::string()> bytes);

// Returns once every store queued so far has finished.
void WaitForSheetStores();
