/* Preloaded into a program under test: counts the calls that change files
 * (opens that create or write, writes, truncations, renames, links, removals,
 * new folders, flushes) on every thread, logs each, and kills the process
 * with SIGKILL right after call N, as a power cut or crash would stop it
 * there.
 *
 * Environment:
 *   PINDOBLE_CALLS_WATCHED  colon-separated absolute folders; only calls on
 *                           paths below them count (fonts, caches and
 *                           sockets elsewhere would make the count vary)
 *   PINDOBLE_CALLS_LOG      a file to append one line per counted call to:
 *                           "<n> <call> <path> [<second path>]"
 *   PINDOBLE_CALLS_KILL_AT  N: SIGKILL right after the N-th counted call
 * Counting starts when the program calls pindoble_file_calls_arm() (found
 * with dlsym), so its start is not counted, and stops at
 * pindoble_file_calls_disarm(). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* All threads share this state. The flag and the counter go through atomic built-ins, while the
   other settings are plain variables that arming fills in before it raises the flag. */
static volatile int g_armed;
static long g_count;
static long g_kill_at;
/* Stays -1 until arming opens a log, and counted() then skips the logging but still counts and
   still kills. */
static int g_log = -1;
static char g_watched[4096];

/* RTLD_NEXT looks the name up in the libraries searched after this one, which gives the function
   being wrapped. A plain call by name could land back in the wrapper here and recurse. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* Reads the environment afresh at each call but does not reset the count, so arming again carries
   on from the old number. With no kill number set, g_kill_at is 0 and nothing is killed. */
void pindoble_file_calls_arm(void) {
  const char* kill_at = getenv("PINDOBLE_CALLS_KILL_AT");
  const char* watched = getenv("PINDOBLE_CALLS_WATCHED");
  const char* log = getenv("PINDOBLE_CALLS_LOG");
  g_kill_at = kill_at ? atol(kill_at) : 0;
  snprintf(g_watched, sizeof g_watched, "%s", watched ? watched : "");
  /* Opened through the real call, once only, since a second arming finds g_log already set.
     O_APPEND puts each line at the end of the file, and O_CLOEXEC keeps the descriptor out of
     programs started with exec. */
  if (log && g_log < 0) g_log = REAL(open)(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  /* Raised last, so a thread that sees the flag up also sees the settings stored above. */
  __atomic_store_n(&g_armed, 1, __ATOMIC_SEQ_CST);
}

void pindoble_file_calls_disarm(void) { __atomic_store_n(&g_armed, 0, __ATOMIC_SEQ_CST); }

long pindoble_file_calls_count(void) { return __atomic_load_n(&g_count, __ATOMIC_SEQ_CST); }

/* Compares the text as it stands, without resolving links or "..". With "/w/a" watched, "/w/a" and
   "/w/a/x" match but "/w/ab" does not, because the character after the match must be a slash or
   the end. An entry is therefore to be given without a trailing slash. An empty list matches
   nothing. */
static int watched(const char* path) {
  if (path == NULL || path[0] != '/') return 0;
  const char* p = g_watched;
  while (*p) {
    const char* end = strchr(p, ':');
    size_t n = end ? (size_t)(end - p) : strlen(p);
    if (n > 0 && strncmp(path, p, n) == 0 && (path[n] == '/' || path[n] == '\0')) return 1;
    p += n;
    if (*p == ':') ++p;
  }
  return 0;
}

/* The absolute path of an open descriptor; "" when unknown. */
static void fd_path(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, out, size - 1);
  /* readlink adds no terminator, hence the size - 1 above. A failure returns -1 and leaves the
     empty string, which watched() turns down. */
  out[n > 0 ? n : 0] = '\0';
}

/* A path given relative to a folder descriptor (or the current folder) made absolute. */
static void at_path(int dirfd, const char* path, char* out, size_t size) {
  if (path[0] == '/') {
    snprintf(out, size, "%s", path);
    return;
  }
  char dir[PATH_MAX];
  if (dirfd == AT_FDCWD) {
    if (!getcwd(dir, sizeof dir)) dir[0] = '\0';
  } else {
    fd_path(dirfd, dir, sizeof dir);
  }
  snprintf(out, size, "%s/%s", dir, path);
}

/* Every wrapper ends here after its real call, failed calls included. One watched path of the two
   is enough, so a rename into or out of a watched folder counts. */
static void counted(const char* call, int ok, const char* path, const char* second) {
  if (!__atomic_load_n(&g_armed, __ATOMIC_SEQ_CST)) return;
  if (!watched(path) && !(second && watched(second))) return;
  /* Adding and reading in one step gives each call its own number, so only one thread can reach
     the kill number. */
  const long n = __atomic_add_fetch(&g_count, 1, __ATOMIC_SEQ_CST);
  if (g_log >= 0) {
    char line[2 * PATH_MAX + 64];
    /* The outcome stands between call and path, as in "3 rename ok /w/a.tmp /w/a". */
    int len = snprintf(line, sizeof line, "%ld %s %s %s%s%s\n", n, call, ok ? "ok" : "failed", path,
                       second ? " " : "", second ? second : "");
    if (len > (int)sizeof line) len = (int)sizeof line;
    /* The real write keeps the log's own lines from being counted, which would recurse if the log
       lay in a watched folder. */
    ssize_t ignored = REAL(write)(g_log, line, (size_t)len);
    (void)ignored;
  }
  /* Comes after the log line, so the log's last entry can name the call that ended the process.
     The wrapper has not returned yet, so the program never learns the result. */
  if (g_kill_at > 0 && n == g_kill_at) kill(getpid(), SIGKILL);
}

/* O_RDONLY has no bit of its own, so an open for reading alone gives 0 here and is left out. */
static int changes_file(int flags) { return (flags & (O_CREAT | O_TRUNC | O_WRONLY | O_RDWR)) != 0; }

static void counted_fd(const char* call, int ok, int fd, int regular_only) {
  if (fd < 0 || !__atomic_load_n(&g_armed, __ATOMIC_SEQ_CST)) return;
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  /* Leaves out sockets, pipes and terminals, which also go through write. Folders pass only when
     regular_only is 0. */
  if (regular_only ? !S_ISREG(st.st_mode) : !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return;
  char path[PATH_MAX];
  fd_path(fd, path, sizeof path);
  counted(call, ok, path, NULL);
}

static void counted_open(int dirfd, const char* path, int flags, int fd) {
  if (!changes_file(flags) || !__atomic_load_n(&g_armed, __ATOMIC_SEQ_CST)) return;
  char full[PATH_MAX];
  at_path(dirfd, path, full, sizeof full);
  /* Goes by the flag, so opening an existing file with O_CREAT is logged as "create" too. */
  counted((flags & O_CREAT) ? "create" : "open-write", fd >= 0, full, NULL);
}

/* The mode argument is there only with these flags, and reading it otherwise is undefined. The
   test uses __O_TMPFILE because O_TMPFILE also contains the O_DIRECTORY bit, which a plain folder
   open may set. */
#define MODE_ARG                                            \
  mode_t mode = 0;                                          \
  if (flags & (O_CREAT | __O_TMPFILE)) {                    \
    va_list ap;                                             \
    va_start(ap, flags);                                    \
    mode = (mode_t)va_arg(ap, int);                         \
    va_end(ap);                                             \
  }

int open(const char* path, int flags, ...) {
  MODE_ARG
  const int fd = REAL(open)(path, flags, mode);
  /* Kept aside because the counting makes calls of its own that may change errno, and the program
     must see the value its open left. */
  const int err = errno;
  counted_open(AT_FDCWD, path, flags, fd);
  errno = err;
  return fd;
}

int open64(const char* path, int flags, ...) {
  MODE_ARG
  const int fd = REAL(open64)(path, flags, mode);
  const int err = errno;
  counted_open(AT_FDCWD, path, flags, fd);
  errno = err;
  return fd;
}

int openat(int dirfd, const char* path, int flags, ...) {
  MODE_ARG
  const int fd = REAL(openat)(dirfd, path, flags, mode);
  const int err = errno;
  /* Passes dirfd on, so a relative path is completed from that folder and not from the current
     one. */
  counted_open(dirfd, path, flags, fd);
  errno = err;
  return fd;
}

int openat64(int dirfd, const char* path, int flags, ...) {
  MODE_ARG
  const int fd = REAL(openat64)(dirfd, path, flags, mode);
  const int err = errno;
  counted_open(dirfd, path, flags, fd);
  errno = err;
  return fd;
}

/* Goes through the open above, which does the counting, so one creat gives one "create". */
int creat(const char* path, mode_t mode) { return open(path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

/* The parameter list must name its descriptor fd, since the body uses that name. A short write has
   r >= 0 and is logged as ok. */
#define FD_CALL(ret_type, name, regular_only, params, args) \
  ret_type name params {                                    \
    const ret_type r = REAL(name) args;                     \
    const int err = errno;                                  \
    counted_fd(#name, r >= 0, fd, regular_only);                    \
    errno = err;                                            \
    return r;                                               \
  }

/* The 1 limits writes and truncations to regular files. The flushes below pass 0 because a folder
   can be flushed too, which is how a rename in it is made to last. */
FD_CALL(ssize_t, write, 1, (int fd, const void* buf, size_t n), (fd, buf, n))
FD_CALL(ssize_t, pwrite, 1, (int fd, const void* buf, size_t n, off_t at), (fd, buf, n, at))
FD_CALL(ssize_t, pwrite64, 1, (int fd, const void* buf, size_t n, off64_t at), (fd, buf, n, at))
FD_CALL(int, ftruncate, 1, (int fd, off_t size), (fd, size))
FD_CALL(int, ftruncate64, 1, (int fd, off64_t size), (fd, size))
FD_CALL(int, fsync, 0, (int fd), (fd))
FD_CALL(int, fdatasync, 0, (int fd), (fd))
FD_CALL(int, syncfs, 0, (int fd), (fd))

#define PATH2_CALL(name, call, params, args, dir1, p1, dir2, p2)                    \
  int name params {                                                                 \
    char a[PATH_MAX], b[PATH_MAX];                                                  \
    at_path(dir1, p1, a, sizeof a); /* before: the call may remove the first */    \
    at_path(dir2, p2, b, sizeof b);                                                 \
    const int r = REAL(name) args;                                                  \
    const int err = errno;                                                          \
    counted(call, r == 0, a, b);                                                    \
    errno = err;                                                                    \
    return r;                                                                       \
  }

PATH2_CALL(rename, "rename", (const char* from, const char* to), (from, to), AT_FDCWD, from, AT_FDCWD, to)
PATH2_CALL(renameat, "rename", (int fd1, const char* from, int fd2, const char* to), (fd1, from, fd2, to), fd1, from,
           fd2, to)
PATH2_CALL(renameat2, "rename", (int fd1, const char* from, int fd2, const char* to, unsigned flags),
           (fd1, from, fd2, to, flags), fd1, from, fd2, to)
PATH2_CALL(link, "link", (const char* from, const char* to), (from, to), AT_FDCWD, from, AT_FDCWD, to)
PATH2_CALL(linkat, "link", (int fd1, const char* from, int fd2, const char* to, int flags),
           (fd1, from, fd2, to, flags), fd1, from, fd2, to)

#define PATH1_CALL(name, call, params, args, dir, p) \
  int name params {                                  \
    char a[PATH_MAX];                                \
    at_path(dir, p, a, sizeof a);                    \
    const int r = REAL(name) args;                   \
    const int err = errno;                           \
    counted(call, r == 0, a, NULL);                  \
    errno = err;                                     \
    return r;                                        \
  }

PATH1_CALL(unlink, "unlink", (const char* path), (path), AT_FDCWD, path)
PATH1_CALL(unlinkat, "unlink", (int fd, const char* path, int flags), (fd, path, flags), fd, path)
PATH1_CALL(mkdir, "mkdir", (const char* path, mode_t mode), (path, mode), AT_FDCWD, path)
PATH1_CALL(mkdirat, "mkdir", (int fd, const char* path, mode_t mode), (fd, path, mode), fd, path)
