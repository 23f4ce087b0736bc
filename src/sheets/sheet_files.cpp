#include "sheet_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_io.h"
#include "sheet_stamps.h"
#include "sheet_stores.h"

namespace {

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + path + "\". " + strerror(err);
}

std::string CannotOpen(const std::string& path, int err) {
  return "Cannot open file \"" + path + "\". " + strerror(err);
}

// Sheets are private notes; files saved elsewhere are created as other programs do.
NewFileMode ModeFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const bool inNotesFolder = slash != std::string::npos && path.compare(0, slash + 1, NotesFolderLocation()) == 0;
  return inNotesFolder ? NewFileMode::Private : NewFileMode::Umask;
}

// The sheet path, or nothing when the notes folder is refused: the operations
// below raise no failure of their own.
bool TrySheetPath(std::int32_t n, std::string& path) {
  try {
    path = SheetPath(n);
    return true;
  } catch (const EFileError&) {
    return false;
  }
}

}  // namespace

void WriteTextFile(const std::string& path, std::string_view text) {
  WaitForSheetStores();
  bool shortWrite = false;
  const int err = ReplaceFile(path, text, ModeFor(path), shortWrite);
  if (err == 0) {
    RememberSheetBytes(path, text);
    return;
  }
  if (shortWrite) throw EFileError("Stream write error");
  throw EFileError(CannotCreate(path, err));
}

std::string ReadTextFile(const std::string& path) {
  WaitForSheetStores();
  std::string bytes;
  if (const int err = ReadWholeFile(path, bytes); err != 0) throw EFileError(CannotOpen(path, err));
  RememberSheetBytes(path, bytes);
  return TakeAsCrLf(std::move(bytes));
}

bool SheetFileExists(std::int32_t n) {
  WaitForSheetStores();
  std::string path;
  struct stat st;
  return TrySheetPath(n, path) && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteSheetFile(std::int32_t n) {
  WaitForSheetStores();
  if (std::string path; TrySheetPath(n, path)) {
    unlink(path.c_str());
    ForgetStamp(path);
  }
}

bool RenameSheetFile(std::int32_t from, std::int32_t to) {
  WaitForSheetStores();
  std::string src;
  std::string dst;
  if (!TrySheetPath(from, src) || !TrySheetPath(to, dst)) return false;
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) {
    MoveRememberedStamp(src, dst);
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  // Filesystems without RENAME_NOREPLACE: link() refuses an existing name too.
  if (link(src.c_str(), dst.c_str()) != 0) return false;
  if (unlink(src.c_str()) != 0) {
    unlink(dst.c_str());
    return false;
  }
  MoveRememberedStamp(src, dst);
  return true;
}

void PurgeSheetFiles() {
  for (std::int32_t i = 0; i <= 999; ++i) DeleteSheetFile(i);
}
