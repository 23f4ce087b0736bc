// Reading a file whole and replacing one atomically. Errors come back as
// errno values, so each caller words its own message.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>

// The reason given for a FIFO, device or socket where a regular file belongs:
// such a thing is never opened, since opening or writing one can block.
inline constexpr int kNotARegularFile = EOPNOTSUPP;  // "Operation not supported"

// The whole content of a regular file. 0 or errno: EISDIR for a folder,
// kNotARegularFile for anything else that is not a regular file. A file too
// large to hold throws the allocation's failure, the file closed again.
int ReadWholeFile(const std::string& path, std::string& bytes);

enum class NewFileMode {
  Umask,    // 0666 less the umask, as other programs create files
  Private,  // 0600 whatever the umask
};

// What ReplaceFile returns for an existing Umask file (the user's own,
// outside our folders) that it may write but whose folder takes no new file:
// only OverwriteInPlace can write it, and a crash in the middle of that
// could leave it empty. No errno value.
inline constexpr int kOnlyInPlace = -1;

// Replaces the file that path names (following links, which stay links) by
// the bytes: they go to a hidden sibling that is flushed and renamed over the
// target, and the folder is flushed after the rename, so a failed or
// interrupted write keeps the old content and a power cut cannot undo a
// replace that returned 0. A replaced file keeps its owner and mode bits.
// 0, kOnlyInPlace or errno; shortWrite is set when the data did not all reach
// the disk (full disk, file size limit).
int ReplaceFile(const std::string& path, std::string_view bytes, NewFileMode mode, bool& shortWrite);

// Empties the existing file that path names and writes the bytes into it,
// then flushes it. 0 or errno; shortWrite is set when it may hold less than
// it did or than the bytes.
int OverwriteInPlace(const std::string& path, std::string_view bytes, bool& shortWrite);

// Renames without ever replacing an existing file (RENAME_NOREPLACE, or
// link + unlink where the file system lacks it). False with errno telling why.
bool MoveWithoutReplacing(const std::string& from, const std::string& to);

// Flushes a folder's entries (a rename or new name in it) to the disk. 0 or errno.
int SyncFolder(const std::string& folder);
