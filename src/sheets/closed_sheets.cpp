#include "closed_sheets.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "file_error.h"
#include "file_io.h"
#include "folders.h"

namespace {

[[noreturn]] void CannotCreate(const std::string& path, int err) {
  throw EFileError("Cannot create file \"" + path + "\". " + strerror(err));
}

// Where a rename cannot go (a place kept on another file system): the sheet
// is copied there first, and its own file is removed only once the copy is whole.
void CopyThenRemove(const std::string& from, const std::string& to) {
  std::string bytes;
  if (const int err = ReadWholeFile(from, bytes); err != 0) CannotCreate(to, err);
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) CannotCreate(to, EEXIST);
  bool shortWrite = false;
  if (const int err = ReplaceFile(to, bytes, NewFileMode::Private, shortWrite); err != 0) {
    if (shortWrite) unlink(to.c_str());
    CannotCreate(to, err);
  }
  unlink(from.c_str());
  SyncFolder(ParentFolder(from));
}

}  // namespace

void ClosedSheets::Remember(const TrashedPlace& place, std::string history) {
  if (place.file.empty()) return;
  struct stat st {};
  if (lstat(place.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  entries_.push_back({place, st.st_dev, st.st_ino, st.st_size, st.st_ctim, std::move(history)});
}

ClosedSheets::Result ClosedSheets::ReopenAs(const std::string& path, std::string* history) {
  while (!entries_.empty()) {
    const Entry& e = entries_.back();
    struct stat st {};
    if (lstat(e.place.file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != e.device ||
        st.st_ino != e.inode || st.st_size != e.size || st.st_ctim.tv_sec != e.changed.tv_sec ||
        st.st_ctim.tv_nsec != e.changed.tv_nsec) {
      entries_.pop_back();
      continue;
    }
    if (MoveWithoutReplacing(e.place.file, path)) {
      // The sheet is back for good before its trash entry goes: a power cut
      // never leaves a trash file without its entry.
      SyncFolder(ParentFolder(path));
      SyncFolder(ParentFolder(e.place.file));
    } else {
      if (errno != EXDEV) CannotCreate(path, errno);
      CopyThenRemove(e.place.file, path);
    }
    if (!e.place.info.empty() && unlink(e.place.info.c_str()) == 0) SyncFolder(ParentFolder(e.place.info));
    if (history != nullptr) *history = e.history;
    entries_.pop_back();
    return Result::Reopened;
  }
  return Result::NothingClosed;
}
