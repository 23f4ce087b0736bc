// The hidden siblings that ReplaceFile writes before renaming them over their
// target, and clearing away those that an interrupted replace left behind.
#pragma once

#include <string>

// Creates a new sibling of target named ".<target name>.<8 letters or digits>.tmp"
// (O_EXCL, never an existing file). The descriptor, or -1 with errno set.
int CreateTemporarySibling(const std::string& target, int permissions, std::string& tempPath);

// Whether a file name has the pattern above.
bool IsTemporarySiblingName(const std::string& name);

// Deletes the regular files of that pattern in folder (not below it; links
// are left alone) and returns how many went. A folder that is not the user's
// own (CheckOwnFolder) is left alone.
// Precondition: the caller holds the notes lock (LockNotesFolder in
// sheets/notes_lock.h), so no other copy of the program is writing any of
// them right now.
int RemoveStaleTemporaryFiles(const std::string& folder);
