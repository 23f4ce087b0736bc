// An exclusive flock, held through its descriptor: closing it, or the process
// ending however it ends (kill -9, a crash), drops the lock, so a lock never
// outlives its holder.
#pragma once

#include <string>

// Takes the lock on a file, made 0600 when missing and never reached through
// a link, without waiting. The descriptor, or -1 with errno set (EWOULDBLOCK:
// another holds it). Opening an existing file changes nothing in it.
int LockFile(const std::string& path);

// The same on a folder itself, which needs no file of ours inside it.
int LockFolder(const std::string& path);
