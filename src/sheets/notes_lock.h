// One running copy per notes folder: an exclusive flock on a file in the
// folder, held for the life of the process. The system drops it with the
// process however that ends (kill -9, a crash, a power cut), so it never
// outlives its holder.
#pragma once

#include <string>

enum class NotesLock {
  Held,           // this process holds it now
  HeldElsewhere,  // another running copy holds it
  Unavailable,    // no lock could be taken (a folder we cannot write, no flock)
};

// The lock file: TempFolder() + ".pindoble.lock".
std::string NotesLockPath();

// Tries once, without waiting. Taking it again while held changes nothing.
// The holder writes its process id and host name into the file.
NotesLock LockNotesFolder();

// True once this process holds the lock: then no other copy of the program
// can be writing into the notes folder (e.g. a temporary file it is about
// to rename), so what looks left over there really is.
bool NotesFolderLocked();

// Who holds the lock, as the holder wrote it; empty fields when unknown.
struct NotesLockHolder {
  std::string pid;
  std::string host;
};
NotesLockHolder ReadNotesLockHolder();
