#include "sheet_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <climits>

#include "file_io.h"
#include "folders.h"
#include "rescue_file.h"
#include "sheet_history.h"
#include "sheet_stamps.h"
#include "sheet_stores.h"
#include "trash.h"

namespace {

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + path + "\". " + strerror(err);
}

std::string CannotOpen(const std::string& path, int err) {
  return "Cannot open file \"" + path + "\". " + strerror(err);
}

// Sheets are private notes; files saved elsewhere are created as other programs do.
NewFileMode ModeFor(const std::string& path) {
  const std::string folder = ParentFolder(path);
  const bool inNotesFolder = !folder.empty() && PathIn(folder, "") == NotesFolderLocation();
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

namespace {

// A file of the user's in a folder that takes no new file (a shared folder
// with a prepared file) can only be overwritten in place, and a crash in the
// middle of that would leave it emptied: its old text is kept in a rescue
// file first, beside the notes, and goes once the new text is on the disk.
// Without a place for that copy the file is left alone.
void OverwriteKeepingACopy(const std::string& path, std::string_view text) {
  std::string old;
  if (const int err = ReadWholeFile(path, old); err != 0) throw EFileError(CannotCreate(path, err));
  std::string rescue;
  if (!old.empty()) {
    rescue = WriteRescueFile(old, RescueFolders(), time(nullptr));
    if (rescue.empty()) throw EFileError(CannotCreate(path, EACCES));
  }
  bool shortWrite = false;
  if (const int err = OverwriteInPlace(path, text, shortWrite); err != 0) {
    std::string message = shortWrite ? std::string("Stream write error") : CannotCreate(path, err);
    if (!rescue.empty()) message += ". The text it held before is kept in \"" + rescue + "\".";
    throw EFileError(message);
  }
  if (!rescue.empty() && unlink(rescue.c_str()) == 0) SyncFolder(ParentFolder(rescue));
}

}  // namespace

void WriteTextFile(const std::string& path, std::string_view text) {
  WaitForSheetStores();
  // The file holds this text already, as this program left it: nothing to do.
  if (HoldsUnchanged(path, text)) return;
  bool shortWrite = false;
  const int err = ReplaceFile(path, text, ModeFor(path), shortWrite);
  if (err == kOnlyInPlace) {
    OverwriteKeepingACopy(path, text);
  } else if (err != 0) {
    if (shortWrite) throw EFileError("Stream write error");
    throw EFileError(CannotCreate(path, err));
  }
  RememberSheetBytes(path, text);
}

std::string ReadTextFile(const std::string& path) {
  bool asOnDisk = false;
  return ReadTextFile(path, asOnDisk);
}

std::string ReadTextFile(const std::string& path, bool& asOnDisk) {
  WaitForSheetStores();
  std::string bytes;
  if (const int err = ReadWholeFile(path, bytes); err != 0) throw EFileError(CannotOpen(path, err));
  RememberSheetBytes(path, bytes);
  const std::size_t size = bytes.size();
  std::string text = TakeAsCrLf(std::move(bytes));
  // Turning breaks into CR LF only ever adds bytes.
  asOnDisk = text.size() == size;
  return text;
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
  if (!MoveWithoutReplacing(src, dst)) return false;
  MoveRememberedStamp(src, dst);
  SyncFolder(NotesFolderLocation());
  return true;
}

namespace {

// A sheet file's number from its name: decimal without leading zeros, then ".pnb".
bool SheetNumberOf(const char* name, std::int32_t& n) {
  const std::string_view text(name);
  if (text.size() < 5 || text.size() > 14 || text.substr(text.size() - 4) != ".pnb") return false;
  const std::string_view digits = text.substr(0, text.size() - 4);
  if (digits.size() > 1 && digits[0] == '0') return false;
  long long value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > INT32_MAX) return false;
  n = static_cast<std::int32_t>(value);
  return true;
}

bool HoldsExactly(const std::string& path, std::string_view text) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || static_cast<std::size_t>(st.st_size) != text.size()) return false;
  std::string bytes;
  return ReadWholeFile(path, bytes) == 0 && bytes == text;
}

}  // namespace

void PurgeSheetFiles(std::string_view disposable) {
  WaitForSheetStores();
  std::vector<std::int32_t> numbers;
  for (std::int32_t i = 0; i <= 999; ++i) numbers.push_back(i);
  for (const std::int32_t n : NumberedSheetFiles())
    if (n > 999) numbers.push_back(n);
  const TrashFlushBatch batch;
  for (const std::int32_t n : numbers) {
    std::string path;
    if (!TrySheetPath(n, path)) return;
    if (!disposable.empty() && HoldsExactly(path, disposable)) {
      unlink(path.c_str());
    } else {
      TrashSheetFile(n);
    }
  }
}

std::vector<std::int32_t> NumberedSheetFiles() {
  WaitForSheetStores();
  std::vector<std::int32_t> numbers;
  std::string folder;
  try {
    folder = TempFolder();
  } catch (const EFileError&) {
    return numbers;
  }
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return numbers;
  while (const dirent* e = readdir(dir)) {
    std::int32_t n = 0;
    struct stat st {};
    if (SheetNumberOf(e->d_name, n) && stat((folder + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      numbers.push_back(n);
  }
  closedir(dir);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::int32_t CloseSheetNumberGaps(std::int32_t& shown) {
  const std::vector<std::int32_t> numbers = NumberedSheetFiles();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto to = static_cast<std::int32_t>(i);
    if (numbers[i] == to) continue;
    // Ascending, so each new name is free: its file has moved down already.
    if (!RenameSheetFile(numbers[i], to)) return numbers.back() == INT32_MAX ? INT32_MAX : numbers.back() + 1;
    MoveSheetHistory(numbers[i], to);
    if (shown == numbers[i]) shown = to;
  }
  return static_cast<std::int32_t>(numbers.size());
}
