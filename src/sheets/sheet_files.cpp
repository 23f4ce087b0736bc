#include "sheet_files.h"

#include "sheet_stores.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// Linux's own limit on symbolic links followed while resolving one path.
constexpr int kMaxLinkDepth = 40;

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + path + "\". " + strerror(err);
}

std::string CannotOpen(const std::string& path, int err) {
  return "Cannot open file \"" + path + "\". " + strerror(err);
}

std::string StateHome() {
  const char* xdg = getenv("XDG_STATE_HOME");
  // Relative values are invalid by the XDG rules and must be ignored.
  if (xdg != nullptr && xdg[0] == '/') return xdg;
  std::string home;
  if (const char* env = getenv("HOME"); env != nullptr && env[0] != '\0') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  return home + "/.local/state";
}

// mkdir -p with 0700 for every folder we create; existing ones are left as they are.
void MakeFolders(const std::string& dir) {
  for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
       slash = dir.find('/', slash + 1)) {
    std::string prefix = dir.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) == 0) chmod(prefix.c_str(), 0700);
  }
  if (mkdir(dir.c_str(), 0700) == 0) chmod(dir.c_str(), 0700);
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
      ssize_t n = readlink(target.c_str(), link.data(), link.size());
      if (n < 0) return errno;
      if (static_cast<std::size_t>(n) < link.size()) {
        link.resize(static_cast<std::size_t>(n));
        break;
      }
      link.resize(link.size() * 2);
    }
    target = link[0] == '/' ? link : FolderOf(target) + link;
  }
}

// Writes everything, going on after partial writes and interruptions.
// Returns 0, or the errno of the write that stopped short.
int WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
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

// Overwrites the file itself: for targets that cannot be replaced by rename
// (devices, FIFOs) and for the fallback below.
int WriteInPlace(const std::string& target, std::string_view bytes, bool flush, bool& shortWrite) {
  int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes);
  if (err == 0 && flush && fdatasync(fd) != 0) err = errno;
  int closeErr = CloseChecked(fd);
  if (err == 0) err = closeErr;
  if (err != 0) shortWrite = true;
  return err;
}

void RandomName(char* out, std::size_t n) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char seed[16];
  if (getrandom(seed, n, GRND_NONBLOCK) != static_cast<ssize_t>(n)) {
    // No entropy yet (early boot): the O_EXCL retry loop still keeps names unique.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long x = static_cast<unsigned long long>(ts.tv_nsec) ^
                           (static_cast<unsigned long long>(getpid()) << 32) ^
                           reinterpret_cast<std::uintptr_t>(out);
    for (std::size_t i = 0; i < n; ++i) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      seed[i] = static_cast<unsigned char>(x >> 56);
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = kChars[seed[i] % (sizeof kChars - 1)];
}

// A new hidden file beside the target. Created 0666 so that the umask gives
// a new file the user's usual permission bits.
int CreateSibling(const std::string& target, std::string& tempPath) {
  std::string folder = FolderOf(target);
  // Keeps the name within NAME_MAX however long the target's name is.
  std::string base = target.substr(folder.size(), 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[8];
    RandomName(suffix, sizeof suffix);
    tempPath = folder + "." + base + "." + std::string(suffix, sizeof suffix) + ".tmp";
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The first line break that is not already CR LF, or npos.
std::size_t FirstLoneBreak(std::string_view in) {
  const char* begin = in.data();
  const char* end = begin + in.size();
  const char* p = begin;
  while (p < end) {
    const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<std::size_t>(end - p)));
    const char* lf = static_cast<const char*>(
        memchr(p, '\n', static_cast<std::size_t>((cr != nullptr ? cr : end) - p)));
    if (lf != nullptr) return static_cast<std::size_t>(lf - begin);
    if (cr == nullptr) return std::string_view::npos;
    if (cr + 1 == end || cr[1] != '\n') return static_cast<std::size_t>(cr - begin);
    p = cr + 2;
  }
  return std::string_view::npos;
}

// Converts from `from`, the first lone break; everything before it is copied as is.
std::string ConvertFrom(std::string_view in, std::size_t from) {
  const char* p = in.data() + from;
  const char* end = in.data() + in.size();
  std::string out;
  // Room for lines of 32 characters or more; shorter ones make it grow.
  out.reserve(in.size() + in.size() / 32 + 16);
  out.append(in.data(), from);

  // Next CR and next LF at or after the scan point, each found by memchr and
  // kept until the scan passes it, so every byte is searched once per kind.
  auto find = [end](const char* at, char c) {
    const char* hit = static_cast<const char*>(memchr(at, c, static_cast<std::size_t>(end - at)));
    return hit != nullptr ? hit : end;
  };
  const char* nextCr = find(p, '\r');
  const char* nextLf = find(p, '\n');
  const char* run = p;  // bytes from here on are copied unchanged when the run ends
  while (true) {
    if (nextCr < p) nextCr = find(p, '\r');
    if (nextLf < p) nextLf = find(p, '\n');
    const char* brk = nextCr < nextLf ? nextCr : nextLf;
    if (brk == end) break;
    if (*brk == '\r') {
      if (brk + 1 < end && brk[1] == '\n') {
        p = brk + 2;  // a pair: stays in the run
        continue;
      }
      out.append(run, static_cast<std::size_t>(brk + 1 - run));
      out.push_back('\n');
      run = p = brk + 1;
    } else {
      // A lone LF: add its CR; the LF itself starts the next run.
      out.append(run, static_cast<std::size_t>(brk - run));
      out.push_back('\r');
      run = brk;
      p = brk + 1;
    }
  }
  out.append(run, static_cast<std::size_t>(end - run));
  return out;
}

}  // namespace

std::string TempFolder() {
  std::string dir = StateHome();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir != "/") dir += '/';
  dir += "pindoble";
  // One stat when the folder is there already: asked for every sheet path.
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) MakeFolders(dir);
  return dir + "/";
}

std::string SheetPath(std::int32_t n) { return TempFolder() + std::to_string(n) + ".pnb"; }

int ReplaceFileContents(const std::string& path, std::string_view bytes, bool& shortWrite) {
  shortWrite = false;
  if (path.empty()) return ENOENT;
  if (path.back() == '/') return EISDIR;

  std::string target;
  struct stat old {};
  bool exists = false;
  if (int err = ResolveLinks(path, target, old, exists); err != 0) return err;

  bool writableTarget = false;
  if (exists) {
    if (S_ISDIR(old.st_mode)) return EISDIR;
    // No write bit at all is the read-only attribute: it stops root too.
    if ((old.st_mode & 0222) == 0) return EACCES;
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    writableTarget = true;
    // A device or FIFO is written to, never replaced by a regular file.
    if (!S_ISREG(old.st_mode)) return WriteInPlace(target, bytes, false, shortWrite);
  }

  std::string temp;
  int fd = CreateSibling(target, temp);
  if (fd < 0) {
    int err = errno;
    // A folder we may not add files to, holding a file we may write (a shared
    // folder with a prepared file): writing in place is the only way to keep
    // the program usable there, at the price of the atomic replace.
    if (writableTarget && (err == EACCES || err == EPERM))
      return WriteInPlace(target, bytes, true, shortWrite);
    return err;
  }

  if (exists) {
    struct stat mine {};
    if (fstat(fd, &mine) == 0 && (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
      // Best effort: only root may give a file away; the bits below matter more.
      [[maybe_unused]] int kept = fchown(fd, old.st_uid, old.st_gid);
    }
    fchmod(fd, old.st_mode & 07777);
  }

  int err = WriteAll(fd, bytes);
  if (err == 0 && fdatasync(fd) != 0) err = errno;
  int closeErr = CloseChecked(fd);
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
  return 0;
}

void WriteTextFile(const std::string& path, std::string_view text) {
  WaitForSheetStores();
  bool shortWrite = false;
  int err = ReplaceFileContents(path, text, shortWrite);
  if (err == 0) return;
  if (shortWrite) throw EFileError("Stream write error");
  throw EFileError(CannotCreate(path, err));
}

std::string ReadTextFile(const std::string& path) {
  WaitForSheetStores();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFileError(CannotOpen(path, errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd);
    throw EFileError(CannotOpen(path, err));
  }

  std::string data;
  // The size is only a hint: the file may grow or shrink while we read, and
  // devices and FIFOs report 0.
  std::size_t want = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
  data.resize(want);
  std::size_t got = 0;
  while (true) {
    if (got == data.size()) data.resize(data.size() * 2);
    ssize_t n = read(fd, data.data() + got, data.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      throw EFileError(CannotOpen(path, err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  data.resize(got);

  std::size_t lone = FirstLoneBreak(data);
  if (lone == std::string::npos) return data;  // already CR LF: no copy
  return ConvertFrom(data, lone);
}

std::string ToCrLf(std::string_view bytes) {
  std::size_t lone = FirstLoneBreak(bytes);
  if (lone == std::string_view::npos) return std::string(bytes);
  return ConvertFrom(bytes, lone);
}

bool SheetFileExists(std::int32_t n) {
  WaitForSheetStores();
  struct stat st;
  return stat(SheetPath(n).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void DeleteSheetFile(std::int32_t n) {
  WaitForSheetStores();
  unlink(SheetPath(n).c_str());
}

bool RenameSheetFile(std::int32_t from, std::int32_t to) {
  WaitForSheetStores();
  std::string src = SheetPath(from);
  std::string dst = SheetPath(to);
  if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // Filesystems without RENAME_NOREPLACE: link() refuses an existing name too.
  if (link(src.c_str(), dst.c_str()) != 0) return false;
  if (unlink(src.c_str()) != 0) {
    unlink(dst.c_str());
    return false;
  }
  return true;
}

void PurgeSheetFiles() {
  WaitForSheetStores();
  for (std::int32_t i = 0; i <= 999; ++i) unlink(SheetPath(i).c_str());
}
