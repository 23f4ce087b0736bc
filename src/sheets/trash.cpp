#include "trash.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "file_io.h"
#include "folders.h"
#include "sheet_files.h"
#include "sheet_stores.h"

namespace {

// Enough for any real trash; past it the next place is tried.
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
    folder = ParentFolder(folder);
    if (folder.empty()) return false;
  }
}

// A move whose info entry is written but not yet flushed: a TrashFlushBatch
// flushes all the entries at once and then makes the moves.
struct DeferredMove {
  std::string path;    // the file, where it is
  std::string target;  // files/NAME
  std::string info;    // info/NAME.trashinfo
};

// While a TrashFlushBatch lives: the moves it is to make, and the folders
// it is to flush after them.
struct Batch {
  std::vector<DeferredMove> moves;
  std::set<std::string> folders;
};
Batch* g_batch = nullptr;

void Flush(const std::string& folder) {
  if (g_batch != nullptr) {
    g_batch->folders.insert(folder);
  } else {
    SyncFolder(folder);
  }
}

// Flushes, once per file system, everything written on the file systems of
// these folders.
void SyncFileSystemsOf(const std::set<std::string>& folders) {
  std::set<dev_t> flushed;
  for (const std::string& folder : folders) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) continue;
    if (fstat(fd, &st) == 0 && flushed.insert(st.st_dev).second) syncfs(fd);
    close(fd);
  }
}

bool WriteAll(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return path;
  std::string full = std::string(cwd) + "/" + path;
  free(cwd);
  return full;
}

TrashResult Delete(const std::string& path) {
  if (unlink(path.c_str()) == 0) return TrashResult::Deleted;
  return errno == ENOENT ? TrashResult::Missing : TrashResult::Failed;
}

// A folder of ours that nobody else can have prepared: a real folder (no
// link) owned by us, made 0700 when missing and tightened to 0700 when not.
bool OwnPrivateFolder(const std::string& dir) {
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno != ENOENT) return false;
    if (const int err = MakeFolderDurably(dir, 0700); err != 0 && err != EEXIST) return false;
    if (lstat(dir.c_str(), &st) != 0) return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != OwnUid()) return false;
  if ((st.st_mode & 07777) != 0700 && chmod(dir.c_str(), 0700) != 0) return false;
  return true;
}

enum class Put {
  Done,     // moved
  Gone,     // the file vanished meanwhile
  Refused,  // this place cannot take it: try the next
};

// Moves the file to files/NAME (NAME the first free candidate name) with an
// entry info/NAME.trashinfo naming `original`; without `info` (the keep
// folder) no entry is written.
Put PutInto(const std::string& path, const std::string& files, const std::string& info, const std::string& original,
            TrashedPlace* where) {
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string entry = "[Trash Info]\nPath=" + EscapeTrashPath(original) +
                            "\nDeletionDate=" + TrashDeletionDate(time(nullptr)) + "\n";
  for (int n = 1; n <= kMaxCandidates; ++n) {
    const std::string candidate = TrashCandidateName(name, n);
    const std::string target = files + candidate;
    std::string infoPath;
    if (!info.empty()) {
      infoPath = info + candidate + ".trashinfo";
      // The info entry claims the name: whoever creates it first owns it.
      const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return Put::Refused;
      }
      // The entry reaches the disk before the move: a file in the trash
      // without it is one no file manager can restore.
      const bool deferred = g_batch != nullptr;
      const bool written = WriteAll(fd, entry) && (deferred || fdatasync(fd) == 0);
      close(fd);
      if (!written || (!deferred && SyncFolder(info) != 0)) {
        unlink(infoPath.c_str());
        return Put::Refused;
      }
      if (deferred) {
        // The batch flushes every entry at once, then moves.
        g_batch->moves.push_back({path, target, infoPath});
        g_batch->folders.insert(info);
        if (where != nullptr) *where = {target, infoPath};
        return Put::Done;
      }
    }
    if (MoveWithoutReplacing(path, target)) {
      // Where it went first, then where it left: never neither.
      Flush(files);
      Flush(ParentFolder(path));
      if (where != nullptr) *where = {target, infoPath};
      return Put::Done;
    }
    const int err = errno;
    if (!infoPath.empty()) {
      unlink(infoPath.c_str());
      Flush(info);
    }
    if (err == EEXIST) continue;  // a stray file without its info entry
    return err == ENOENT ? Put::Gone : Put::Refused;
  }
  return Put::Refused;
}

// The file's path from the top of its file system, for a topdir trash's entry.
bool PathBelowTopdir(const std::string& full, const std::string& topdir, std::string& relative) {
  char* real = realpath(ParentFolder(full).c_str(), nullptr);
  if (real == nullptr) return false;
  const std::string folder = real;
  free(real);
  const std::string prefix = topdir == "/" ? "/" : topdir + "/";
  const std::string file = PathIn(folder, full.substr(full.rfind('/') + 1));
  if (file.compare(0, prefix.size(), prefix) != 0) return false;
  relative = file.substr(prefix.size());
  return true;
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

TrashFlushBatch::TrashFlushBatch() {
  if (g_batch == nullptr) {
    g_batch = new Batch;
    owner_ = true;
  }
}

// Two phases, one flush each: every info entry reaches the disk before any
// file moves, and the moves before the batch ends.
TrashFlushBatch::~TrashFlushBatch() {
  if (!owner_) return;
  Batch* batch = g_batch;
  SyncFileSystemsOf(batch->folders);
  batch->folders.clear();
  std::vector<DeferredMove> retry;
  for (const DeferredMove& m : batch->moves) {
    if (MoveWithoutReplacing(m.path, m.target)) {
      batch->folders.insert(ParentFolder(m.target));
      batch->folders.insert(ParentFolder(m.path));
      continue;
    }
    const int err = errno;
    unlink(m.info.c_str());
    batch->folders.insert(ParentFolder(m.info));
    if (err != ENOENT) retry.push_back(m);
  }
  SyncFileSystemsOf(batch->folders);
  g_batch = nullptr;
  delete batch;
  // A name taken meanwhile, or a trash that refused: the one-by-one way
  // tries the next name and place.
  for (const DeferredMove& m : retry) MoveToTrash(m.path);
}

std::string TopdirOf(const std::string& path) {
  char* real = realpath(ParentFolder(Absolute(path)).c_str(), nullptr);
  if (real == nullptr) return {};
  std::string top = real;
  free(real);
  struct stat st {};
  if (stat(top.c_str(), &st) != 0) return {};
  const dev_t dev = st.st_dev;
  while (top != "/") {
    const std::string parent = ParentFolder(top);
    if (stat(parent.c_str(), &st) != 0) return {};
    if (st.st_dev != dev) break;
    top = parent;
  }
  return top;
}

std::string TopdirTrashFolder(const std::string& topdir) {
  const std::string uid = std::to_string(OwnUid());
  auto usable = [](const std::string& trash) {
    return OwnPrivateFolder(trash) && OwnPrivateFolder(trash + "/files") && OwnPrivateFolder(trash + "/info");
  };
  // The administrator's shared trash counts only as a sticky real folder:
  // otherwise anyone could swap our folder in it.
  const std::string shared = PathIn(topdir, ".Trash");
  struct stat st {};
  if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0) {
    const std::string mine = shared + "/" + uid;
    if (usable(mine)) return mine + "/";
  }
  const std::string own = PathIn(topdir, ".Trash-" + uid);
  return usable(own) ? own + "/" : std::string();
}

TrashResult MoveToTrash(const std::string& path, TrashedPlace* where) {
  if (where != nullptr) *where = {};
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? TrashResult::Missing : TrashResult::Failed;
  // Nothing to get back from an empty file.
  if (S_ISREG(st.st_mode) && st.st_size == 0) return Delete(path);
  if (S_ISDIR(st.st_mode)) return TrashResult::Failed;
  const std::string full = Absolute(path);

  // The user's own trash, where it is on the file's file system (a move
  // elsewhere would be a copy).
  const std::string trash = TrashFolder();
  dev_t trashDevice{};
  Put put = Put::Refused;
  if (DeviceOf(trash, trashDevice) && trashDevice == st.st_dev) {
    if (MakePrivateFolders(trash + "files") == 0 && MakePrivateFolders(trash + "info") == 0)
      put = PutInto(full, trash + "files/", trash + "info/", full, where);
  } else if (const std::string topdir = TopdirOf(full); !topdir.empty()) {
    // The trash at the top of the file's own file system.
    std::string relative;
    if (const std::string bin = TopdirTrashFolder(topdir); !bin.empty() && PathBelowTopdir(full, topdir, relative))
      put = PutInto(full, bin + "files/", bin + "info/", relative, where);
  }
  if (put == Put::Done) return TrashResult::Trashed;
  if (put == Put::Gone) return TrashResult::Missing;

  // No trash takes it: kept beside it rather than lost.
  const std::string keep = PathIn(ParentFolder(full), "closed");
  if (OwnPrivateFolder(keep)) put = PutInto(full, keep + "/", {}, full, where);
  if (put == Put::Done) return TrashResult::Kept;
  return put == Put::Gone ? TrashResult::Missing : TrashResult::Failed;
}

// A store still queued could otherwise put the file back after the move.
TrashResult TrashSheetFile(std::int32_t n, TrashedPlace* where) {
  WaitForSheetStores();
  return MoveToTrash(SheetPath(n), where);
}

TrashResult TrashSheetFileBeforeEmptying(std::int32_t n, TrashedPlace* where) {
  if (where != nullptr) *where = {};
  WaitForSheetStores();
  const std::string path = SheetPath(n);
  struct stat st {};
  // What the write would meet: the file behind any link.
  if (stat(path.c_str(), &st) == 0 &&
      ((st.st_mode & 0222) == 0 || faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0))
    return TrashResult::Failed;
  return MoveToTrash(path, where);
}
