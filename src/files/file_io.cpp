#include "file_io.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "folders.h"
#include "temporary_files.h"

namespace {

// Linux's own limit on symbolic links followed while resolving one path.
constexpr int kMaxLinkDepth = 40;

int NotRegularReason(mode_t mode) { return S_ISDIR(mode) ? EISDIR : kNotARegularFile; }

// Opens a regular file without ever blocking on a FIFO or waking a device:
// the path is checked first, and the opened file again (it may have changed
// in between). -1 with errno set otherwise.
int OpenRegular(const std::string& path, int flags) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  if (!S_ISREG(st.st_mode)) {
    errno = NotRegularReason(st.st_mode);
    return -1;
  }
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : NotRegularReason(st.st_mode);
    close(fd);
    errno = err;
    return -1;
  }
  // Regular files ignore O_NONBLOCK; cleared all the same for plain reads and writes.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Closes the descriptor however the scope ends, an allocation's failure included.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int fd) : fd_(fd) {}
  ~ScopedDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Follows a chain of symbolic links to the file it finally names, so a write
// replaces that file and the links stay links. The result need not exist.
int ResolveLinks(const std::string& path, std::string& target, struct stat& st, bool& exists) {
  target = path;
  for (int depth = 0;; ++depth) {
    if (lstat(target.c_str(), &st) != 0) {
      if (errno != ENOENT) return errno;
      exists = false;
      return 0;
    }
    if (!S_ISLNK(st.st_mode)) {
      exists = true;
      return 0;
    }
    if (depth == kMaxLinkDepth) return ELOOP;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256), '\0');
    for (;;) {
      const ssize_t n = readlink(target.c_str(), link.data(), link.size());
      if (n < 0) return errno;
      if (static_cast<std::size_t>(n) < link.size()) {
        link.resize(static_cast<std::size_t>(n));
        break;
      }
      link.resize(link.size() * 2);
    }
    target = link[0] == '/' ? link : PathIn(ParentFolder(target), link);
  }
}

// Writes everything, going on after partial writes and interruptions.
// Returns 0, or the errno of the write that stopped short.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

// close() on Linux frees the descriptor even when interrupted; only a real
// error means the data may not have arrived.
int CloseChecked(int fd) {
  if (close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

// Overwrites a regular file itself, for a folder we may not add files to.
int WriteInPlace(const std::string& target, std::string_view bytes, bool& shortWrite) {
  const int fd = OpenRegular(target, O_WRONLY);
  if (fd < 0) return errno;
  int err = ftruncate(fd, 0) == 0 ? WriteAll(fd, bytes) : errno;
  if (err == 0 && fdatasync(fd) != 0) err = errno;
  const int closeErr = CloseChecked(fd);
  if (err == 0) err = closeErr;
  if (err != 0) shortWrite = true;
  return err;
}

}  // namespace

int ReadWholeFile(const std::string& path, std::string& bytes) {
  const ScopedDescriptor fd(OpenRegular(path, O_RDONLY));
  if (fd.get() < 0) return errno;
  struct stat st {};
  fstat(fd.get(), &st);
  // The size is only a hint: the file may grow or shrink while we read.
  std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  for (;;) {
    if (got == data.size()) data.resize(data.size() * 2);
    const ssize_t n = read(fd.get(), data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;  // taken before the descriptor is closed
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  data.resize(got);
  bytes = std::move(data);
  return 0;
}

int ReplaceFile(const std::string& path, std::string_view bytes, NewFileMode mode, bool& shortWrite) {
  shortWrite = false;
  if (path.empty()) return ENOENT;
  if (path.back() == '/') return EISDIR;

  std::string target;
  struct stat old {};
  bool exists = false;
  if (const int err = ResolveLinks(path, target, old, exists); err != 0) return err;

  if (exists) {
    // A FIFO or device is never written: opening one can block for ever.
    if (!S_ISREG(old.st_mode)) return NotRegularReason(old.st_mode);
    // No write bit at all is the read-only attribute: it stops root too.
    if ((old.st_mode & 0222) == 0) return EACCES;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  }

  std::string temp;
  const int fd = CreateTemporarySibling(target, mode == NewFileMode::Private ? 0600 : 0666, temp);
  if (fd < 0) {
    const int err = errno;
    // A folder we may not add files to, holding a file we may write (a shared
    // folder with a prepared file): only an overwrite in place can write it,
    // which the caller decides on.
    if (exists && mode == NewFileMode::Umask && (err == EACCES || err == EPERM)) return kOnlyInPlace;
    return err;
  }

  if (exists) {
    struct stat mine {};
    if (fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
      // Best effort: only root may give a file away; the bits below matter more.
      [[maybe_unused]] const int kept = fchown(fd, old.st_uid, old.st_gid);
    }
    fchmod(fd, old.st_mode & 07777);
  } else if (mode == NewFileMode::Private) {
    fchmod(fd, 0600);  // the umask may have taken the owner's bits
  }

  int err = WriteAll(fd, bytes);
  if (err == 0 && fdatasync(fd) != 0) err = errno;
  const int closeErr = CloseChecked(fd);
  if (err == 0) err = closeErr;
  if (err != 0) {
    shortWrite = true;
    unlink(temp.c_str());
    return err;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    err = errno;
    unlink(temp.c_str());
    return err;
  }
  // Until the folder is flushed, a power cut may bring back the old name.
  const std::string folder = ParentFolder(target);
  return SyncFolder(folder.empty() ? std::string(".") : folder);
}

int OverwriteInPlace(const std::string& path, std::string_view bytes, bool& shortWrite) {
  shortWrite = false;
  std::string target;
  struct stat st {};
  bool exists = false;
  if (const int err = ResolveLinks(path, target, st, exists); err != 0) return err;
  if (!exists) return ENOENT;
  return WriteInPlace(target, bytes, shortWrite);
}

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

int SyncFolder(const std::string& folder) { return FlushFolder(folder); }
