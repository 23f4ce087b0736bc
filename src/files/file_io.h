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
// kNotARegularFile for anything else that is not a regular file.
int ReadWholeFile(const std::string& path, std::string& bytes);

enum class NewFileMode {
  Umask,    // 0666 less the umask, as other programs create files
  Private,  // 0600 whatever the umask
};

// Replaces the file that path names (following links, which stay links) by
// the bytes: they go to a hidden sibling that is flushed and renamed over the
// target, so a failed or interrupted write keeps the old content. A replaced
// file keeps its owner and mode bits. 0 or errno; shortWrite is set when the
// data did not all reach the disk (full disk, file size limit).
int ReplaceFile(const std::string& path, std::string_view bytes, NewFileMode mode, bool& shortWrite);
