// Whether this very process holds the notes lock, read from the kernel's own
// list of the locks each open descriptor carries (/proc/self/fdinfo), so a
// test sees what the lock really is rather than what the code believes.
#pragma once

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "notes_lock.h"

// A flock taken through one of this process's descriptors on the file (or
// folder) at path.
inline bool ThisProcessLocks(const std::string& path) {
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) return false;
  DIR* fds = opendir("/proc/self/fd");
  if (fds == nullptr) return false;
  bool locked = false;
  while (const dirent* entry = readdir(fds)) {
    const std::string fd = entry->d_name;
    struct stat st {};
    if (fd == "." || fd == ".." || stat(("/proc/self/fd/" + fd).c_str(), &st) != 0) continue;
    if (st.st_dev != target.st_dev || st.st_ino != target.st_ino) continue;
    std::ifstream info("/proc/self/fdinfo/" + fd);
    for (std::string line; std::getline(info, line);)
      if (line.starts_with("lock:") && line.find("FLOCK") != std::string::npos) locked = true;
  }
  closedir(fds);
  return locked;
}

// Either of the two notes locks (LockNotesFolder takes both where it can).
inline bool NotesFolderLocked() {
  try {
    return ThisProcessLocks(NotesLockPath()) || ThisProcessLocks(NotesFallbackLockPath());
  } catch (...) {
    return ThisProcessLocks(NotesFallbackLockPath());
  }
}
