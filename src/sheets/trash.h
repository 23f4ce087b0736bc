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

// Where a trashed file went: its path under files/ (or wherever it was kept) and its .trashinfo entry (empty if none).
struct TrashedPlace { std::string file; std::string info; };

enum class TrashResult {
  Trashed,  // now in the trash's files/, with its info/ entry
  Deleted,  // empty, on another file system, or the trash cannot take it
  Missing,  // there was nothing at the path
  Failed,   // still there: it could be neither trashed nor deleted
};

// Moves the file into the trash: files/NAME with info/NAME.trashinfo holding
// its original path and the deletion time. NAME is the file's own name, or
// "stem.2.ext", "stem.3.ext", ... when the trash holds that name already.
// The trash folders are made 0700 when missing. An empty file, one on
// another file system than the trash, or one the trash cannot take (no room
// for the info entry, a trash we may not write) is deleted instead, as a
// Close always did.
// `where`, when given, receives the place of a Trashed file and is cleared otherwise.
TrashResult MoveToTrash(const std::string& path, TrashedPlace* where = nullptr);

// The closed sheet's file goes to the trash (or is deleted, as above).
TrashResult TrashSheetFile(std::int32_t n, TrashedPlace* where = nullptr);

// For a sheet about to be emptied (Close of the only sheet): its text goes to
// the trash first, unless the file is read-only, which keeps it where it is
// so that the emptying fails as it always did (Failed, nothing done).
TrashResult TrashSheetFileBeforeEmptying(std::int32_t n, TrashedPlace* where = nullptr);

// Helpers of the info entry, exposed for their tests.
// Percent-escapes every byte except the unreserved ones and "/".
std::string EscapeTrashPath(std::string_view path);
// "YYYY-MM-DDThh:mm:ss" in local time.
std::string TrashDeletionDate(std::time_t when);
// The n-th candidate name for a file in the trash: name itself for n = 1,
// else the number put before the first "." of the name ("3.pnb" -> "3.2.pnb").
std::string TrashCandidateName(const std::string& name, int n);
