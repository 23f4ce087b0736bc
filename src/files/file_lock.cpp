/*
 * Opens a file or folder and returns its descriptor only once the lock on it is held; a failure
 * closes it.
 */
#include "file_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int Lock(int fd) {
  if (fd < 0) return -1;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // close may change errno, which the caller reads.
    const int err = errno;
    close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

}  // namespace

int LockFile(const std::string& path) {
  return Lock(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
}

int LockFolder(const std::string& path) { return Lock(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }
