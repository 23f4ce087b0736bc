// One running copy per notes folder: an exclusive flock on a file in the
// folder, and a second one beside the front-request socket in
// $XDG_RUNTIME_DIR, both held for the life of the process. The system drops
// them with the process however that ends (kill -9, a crash, a power cut),
// so they never outlive their holder. Every copy takes both: a copy that
// could take only one of them (a lock file that is a folder, a link, another
// user's, a notes folder it may not write) still shuts out every other.
#pragma once

#include <string>

enum class NotesLock {
  Held,           // this process holds it now
  HeldElsewhere,  // another running copy holds it
  Unavailable,    // neither lock could be taken (see NotesLockFailureText)
};

// The lock file: TempFolder() + ".pindoble.lock".
std::string NotesLockPath();

// The second lock: "pindoble-<16 hex digits of the notes folder's real
// path>.lock" in $XDG_RUNTIME_DIR; without a usable runtime folder, the
// notes folder itself (a flock on the folder needs no file).
std::string NotesFallbackLockPath();

// Tries once, without waiting. Taking it again while held changes nothing.
// The holder writes its process id and host name into the lock files.
// Raises nothing, also for a notes folder that belongs to another user.
NotesLock LockNotesFolder();

// Why the last LockNotesFolder gave Unavailable, for the start to show.
std::string NotesLockFailureText();

// This computer's name as a holder writes it; empty when unknown.
std::string ThisHostName();

// Who holds the lock, as the holder wrote it; empty fields when unknown.
struct NotesLockHolder {
  std::string pid;
  std::string host;
};
NotesLockHolder ReadNotesLockHolder();
