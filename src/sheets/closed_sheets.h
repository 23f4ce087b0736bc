// The sheets closed in this session, so that they can be reopened, the most
// recent first, from wherever Close put their files.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

#include "trash.h"

class ClosedSheets {
 public:
  // Remembers where Close put a sheet's file; a sheet Close kept nowhere
  // (an empty one, which it deleted) is not remembered. `history` is the key
  // of its history, handed back at the reopen.
  void Remember(const TrashedPlace& place, std::string history = {});
  bool Empty() const { return entries_.empty(); }

  enum class Result { Reopened, NothingClosed };
  // Moves the file of the most recently closed sheet back to `path`, which
  // must not exist, and removes its trash entry: the trash no longer holds
  // it. A file that is no longer where Close put it (restored or deleted
  // from the trash meanwhile, or another file by now) is forgotten and the
  // one closed before it taken. Throws EFileError "Cannot create file ..."
  // when the file cannot be moved; it then stays in the trash, remembered.
  // `history` gets the key its history was set aside under (see Remember).
  Result ReopenAs(const std::string& path, std::string* history = nullptr);

 private:
  struct Entry {
    TrashedPlace place;
    // What tells the file Close put there from another that took its name.
    dev_t device;
    ino_t inode;
    off_t size;
    timespec changed;
    std::string history;  // where the sheet's history was set aside
  };
  std::vector<Entry> entries_;
};
