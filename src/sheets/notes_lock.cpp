/*
 * Takes two flocks for the notes folder, one on a file inside it and one on the fallback path, and
 * leaves their descriptors open in file-wide state so that the locks last as long as the process.
 * LockNotesFolder tries the file first, then the fallback, and finding either one taken elsewhere
 * is enough to give up. The process id and host name are written only once the locks are ours, and
 * ReadNotesLockHolder reads them back for a copy that was turned away.
 */
#include "notes_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "file_lock.h"
#include "sheet_files.h"

namespace {

// Kept open, never closed: closing one would drop its lock.
int g_lockFd = -1;
int g_fallbackFd = -1;
std::string g_failure;

std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// The same name for the same folder however its path is spelled.
std::string FolderKey(const std::string& folder) {
  std::string path = WithoutSlash(folder);
  // realpath allocates its result, hence the free. When it fails, as for a folder that does not
  // exist, the path is hashed as spelled.
  if (char* real = realpath(path.c_str(), nullptr)) {
    path = real;
    free(real);
  }
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : path) {
    // The cast stops a byte above 127 from being sign-extended into the upper bits of the hash.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return hex;
}

std::string RuntimeFolder() {
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // A relative path or one that is no folder counts as unset, and the notes folder itself is then
  // locked instead.
  if (runtime == nullptr || runtime[0] != '/' || stat(runtime, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return WithoutSlash(runtime);
}

// Only for the message a second start shows; the lock itself is the flock.
void WriteHolder(int fd) {
  struct stat st {};
  // LockNotesFolder passes both descriptors unchecked: -1 for a lock not taken, or a folder, which
  // cannot be written to, stops here.
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const std::string holder = std::to_string(getpid()) + "\n" + ThisHostName() + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = pwrite(fd, holder.data(), holder.size(), 0);
  }
}

NotesLockHolder ReadHolder(const std::string& path) {
  NotesLockHolder holder;
  // O_NONBLOCK keeps a FIFO of this name from hanging the start, and O_NOFOLLOW refuses a link.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return holder;
  char buf[512];
  const ssize_t n = read(fd, buf, sizeof buf);
  close(fd);
  if (n <= 0) return holder;
  const std::string text(buf, static_cast<std::size_t>(n));
  const std::size_t eol = text.find('\n');
  if (eol == std::string::npos) return holder;
  const std::string pid = text.substr(0, eol);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return holder;
  holder.pid = pid;
  // For "4242\nbox\n" eol is 4 and eol2 is 8, so the host is the 3 characters from 5, "box".
  // Without the second line end the host stays empty.
  const std::size_t eol2 = text.find('\n', eol + 1);
  if (eol2 != std::string::npos) holder.host = text.substr(eol + 1, eol2 - eol - 1);
  return holder;
}

}  // namespace

std::string NotesLockPath() { return TempFolder() + ".pindoble.lock"; }

std::string NotesFallbackLockPath() {
  const std::string runtime = RuntimeFolder();
  if (runtime.empty()) return WithoutSlash(NotesFolderLocation());
  return runtime + "/pindoble-" + FolderKey(NotesFolderLocation()) + ".lock";
}

NotesLock LockNotesFolder() {
  if (g_lockFd >= 0 || g_fallbackFd >= 0) return NotesLock::Held;
  // Opening an existing file changes nothing in it: a second start that finds
  // the lock taken leaves the file as it was.
  int fileFd = -1;
  int fileErr = 0;
  try {
    fileFd = LockFile(NotesLockPath());
    fileErr = fileFd < 0 ? errno : 0;
  } catch (const EFileError&) {
    fileErr = EACCES;  // another user's folder: nothing of ours goes there
  }
  // Any other error goes on to the fallback, since one lock is enough to count as Held.
  if (fileFd < 0 && fileErr == EWOULDBLOCK) return NotesLock::HeldElsewhere;

  const std::string fallback = NotesFallbackLockPath();
  const int fallbackFd = RuntimeFolder().empty() ? LockFolder(fallback) : LockFile(fallback);
  const int fallbackErr = fallbackFd < 0 ? errno : 0;
  if (fallbackFd < 0 && fallbackErr == EWOULDBLOCK) {
    // Closing drops the lock just taken, so a start that is turned away holds nothing.
    if (fileFd >= 0) close(fileFd);
    return NotesLock::HeldElsewhere;
  }
  if (fileFd < 0 && fallbackFd < 0) {
    g_failure = "Cannot lock the notes folder \"" + NotesFolderLocation() + "\". " + strerror(fileErr) +
                ".\nPindoble does not start, so that no second copy can overwrite your notes.";
    return NotesLock::Unavailable;
  }
  g_lockFd = fileFd;
  g_fallbackFd = fallbackFd;
  WriteHolder(g_lockFd);
  WriteHolder(g_fallbackFd);
  return NotesLock::Held;
}

std::string NotesLockFailureText() { return g_failure; }

std::string ThisHostName() {
  char name[256] = {};
  // One byte less than the zeroed buffer, so even a cut-off name ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

NotesLockHolder ReadNotesLockHolder() {
  NotesLockHolder holder;
  try {
    holder = ReadHolder(NotesLockPath());
  } catch (const EFileError&) {
  }
  if (holder.pid.empty()) holder = ReadHolder(NotesFallbackLockPath());
  return holder;
}
