// The desktop's trash, as the freedesktop.org trash layout has it, so that
// any file manager can restore what we put there.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// The user's trash: $XDG_DATA_HOME/Trash/ (default ~/.local/share/Trash/),
// ending in "/". Nothing is created.
std::string TrashFolder();

enum class TrashResult {
  Trashed,  // now in a trash's files/, with its info/ entry
  Kept,     // no trash could take it: moved into "closed/" beside it
  Deleted,  // it was empty
  Missing,  // there was nothing at the path
  Failed,   // still where it was: it could be neither moved nor deleted
};

// Where a trashed file went: its path under files/ (or wherever it was kept) and its .trashinfo entry (empty if none).
struct TrashedPlace { std::string file; std::string info; };

// Moves the file into a trash: files/NAME with info/NAME.trashinfo holding
// its original path and the deletion time. NAME is the file's own name, or
// "stem.2.ext", "stem.3.ext", ... when the trash holds that name already.
// The trash is the user's own when it is on the file's file system, else
// the one at the top of the file's file system ($topdir/.Trash/$uid when
// .Trash is a sticky folder and no link, else $topdir/.Trash-$uid; its info
// entries hold paths relative to $topdir). Trash folders are made 0700 when
// missing. When no trash takes the file, it goes into the folder "closed"
// beside it (made 0700), under the same naming: a file with text is never
// deleted. An empty file is just deleted. `where` tells where it went.
TrashResult MoveToTrash(const std::string& path, TrashedPlace* where = nullptr);

// The closed sheet's file goes to the trash (or is kept or deleted, as above).
TrashResult TrashSheetFile(std::int32_t n, TrashedPlace* where = nullptr);

// For a sheet about to be emptied (Close of the only sheet): its text goes to
// the trash first, unless the file is read-only, which keeps it where it is
// so that the emptying fails as it always did (Failed, nothing done).
TrashResult TrashSheetFileBeforeEmptying(std::int32_t n, TrashedPlace* where = nullptr);

// While one lives, moves into a trash only write their info entries; at its
// end it flushes them all (one flush per file system), then makes the moves
// and flushes again: a purge of many sheets takes two flushes instead of four
// a sheet, and no file lands in a trash before its entry is on the disk.
// `where` of a deferred move names its place before the move is made.
class TrashFlushBatch {
 public:
  TrashFlushBatch();
  ~TrashFlushBatch();
  TrashFlushBatch(const TrashFlushBatch&) = delete;
  TrashFlushBatch& operator=(const TrashFlushBatch&) = delete;

 private:
  bool owner_ = false;  // the outermost batch does the work
};

// The trash at the top of a file system whose mount point is topdir, made
// as needed, ending in "/"; empty when neither .Trash/$uid nor .Trash-$uid
// is a safe folder of ours. Exposed for its tests.
std::string TopdirTrashFolder(const std::string& topdir);

// The mount point of the file system holding path's folder (following
// links), without a "/" at the end except for the root; empty when unknown.
std::string TopdirOf(const std::string& path);

// Helpers of the info entry, exposed for their tests.
// Percent-escapes every byte except the unreserved ones and "/".
std::string EscapeTrashPath(std::string_view path);
// "YYYY-MM-DDThh:mm:ss" in local time.
std::string TrashDeletionDate(std::time_t when);
// The n-th candidate name for a file in the trash: name itself for n = 1,
// else the number put before the first "." of the name ("3.pnb" -> "3.2.pnb").
std::string TrashCandidateName(const std::string& name, int n);
