#include "trash.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "folders.h"
#include "sheet_files.h"

namespace {

// Enough for any real trash; past it we give up and delete.
constexpr int kMaxCandidates = 10000;

// The device of the folder, or of its nearest existing ancestor: where a
// trash made there would live.
bool DeviceOf(std::string folder, dev_t& dev) {
  for (;;) {
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (errno != ENOENT && errno != ENOTDIR) return false;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) return false;
    folder.resize(slash == 0 ? 1 : slash);
  }
}

// A trash that was just given an entry should keep it through a power cut.
void SyncFolder(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteAllAndSync(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return fdatasync(fd) == 0;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string full = std::string(cwd) + "/" + path;
  free(cwd);
  return full;
}

// A rename that never replaces an existing file; errno tells why it failed.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: link() refuses an existing name too.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) == 0) return true;
  const int err = errno;
  unlink(to.c_str());
  errno = err;
  return false;
}

TrashResult Delete(const std::string& path) {
  if (unlink(path.c_str()) == 0) return TrashResult::Deleted;
  return errno == ENOENT ? TrashResult::Missing : TrashResult::Failed;
}

}  // namespace

std::string TrashFolder() {
  std::string dir = XdgFolder("XDG_DATA_HOME", ".local/share");
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") dir += '/';
  return dir + "Trash/";
}

std::string EscapeTrashPath(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    const bool keep = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
                      b == '.' || b == '_' || b == '~' || b == '/';
    if (keep) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xF]);
    }
  }
  return out;
}

std::string TrashDeletionDate(std::time_t when) {
  struct tm local {};
  localtime_r(&when, &local);
  char text[32];
  const std::size_t n = strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, n);
}

std::string TrashCandidateName(const std::string& name, int n) {
  if (n <= 1) return name;
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return name + "." + std::to_string(n);
  return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

TrashResult MoveToTrash(const std::string& path, TrashedPlace* where) {
  if (where) *where = {};
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? TrashResult::Missing : TrashResult::Failed;
  // Nothing to get back from an empty file.
  if (S_ISREG(st.st_mode) && st.st_size == 0) return Delete(path);
  if (S_ISDIR(st.st_mode)) return TrashResult::Failed;

  const std::string trash = TrashFolder();
  dev_t trashDevice{};
  // A move across file systems would be a copy: the file is deleted instead.
  if (!DeviceOf(trash, trashDevice) || trashDevice != st.st_dev) return Delete(path);
  const std::string files = trash + "files/";
  const std::string info = trash + "info/";
  if (MakePrivateFolders(trash + "files") != 0 || MakePrivateFolders(trash + "info") != 0) return Delete(path);

  const std::string full = Absolute(path);
  const std::size_t slash = full.rfind('/');
  const std::string name = full.substr(slash + 1);
  const std::string entry = "[Trash Info]\nPath=" + EscapeTrashPath(full) +
                            "\nDeletionDate=" + TrashDeletionDate(time(nullptr)) + "\n";

  for (int n = 1; n <= kMaxCandidates; ++n) {
    const std::string candidate = TrashCandidateName(name, n);
    const std::string infoPath = info + candidate + ".trashinfo";
    const std::string target = files + candidate;
    // The info entry claims the name: whoever creates it first owns it.
    const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Delete(path);
    }
    const bool written = WriteAllAndSync(fd, entry);
    close(fd);
    if (!written) {
      unlink(infoPath.c_str());
      return Delete(path);
    }
    if (MoveWithoutReplacing(path, target)) {
      SyncFolder(files);
      SyncFolder(info);
      if (where) *where = {target, infoPath};
      return TrashResult::Trashed;
    }
    const int err = errno;
    unlink(infoPath.c_str());
    if (err == EEXIST) continue;  // a stray file without its info entry
    return err == ENOENT ? TrashResult::Missing : Delete(path);
  }
  return Delete(path);
}

TrashResult TrashSheetFile(std::int32_t n, TrashedPlace* where) { return MoveToTrash(SheetPath(n), where); }

TrashResult TrashSheetFileBeforeEmptying(std::int32_t n, TrashedPlace* where) {
  if (where) *where = {};
  const std::string path = SheetPath(n);
  struct stat st {};
  // What the write would meet: the file behind any link.
  if (stat(path.c_str(), &st) == 0 &&
      ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
    return TrashResult::Failed;
  return MoveToTrash(path, where);
}
