#include "notes_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

#include "sheet_files.h"

namespace {

// Kept open, never closed: closing it would drop the lock.
int g_lockFd = -1;

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

}  // namespace

std::string NotesLockPath() { return TempFolder() + ".pindoble.lock"; }

NotesLock LockNotesFolder() {
  if (g_lockFd >= 0) return NotesLock::Held;
  // Opening an existing file changes nothing in it: a second start that finds
  // the lock taken leaves the file as it was.
  const int fd = open(NotesLockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return NotesLock::Unavailable;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? NotesLock::HeldElsewhere : NotesLock::Unavailable;
  }
  g_lockFd = fd;
  // Only for the message a second start shows; the lock itself is the flock.
  const std::string holder = std::to_string(getpid()) + "\n" + HostName() + "\n";
  if (ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = pwrite(fd, holder.data(), holder.size(), 0);
  }
  return NotesLock::Held;
}

bool NotesFolderLocked() { return g_lockFd >= 0; }

NotesLockHolder ReadNotesLockHolder() {
  NotesLockHolder holder;
  const int fd = open(NotesLockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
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
  const std::size_t eol2 = text.find('\n', eol + 1);
  if (eol2 != std::string::npos) holder.host = text.substr(eol + 1, eol2 - eol - 1);
  return holder;
}
