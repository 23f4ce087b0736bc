// The notes folder's lock: one holder at a time, and it never outlives the
// process that holds it.
#include <signal.h>
#include <sys/stat.h>

#include <functional>

#include "held_locks.h"
#include "notes_lock.h"
#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

struct Stamp {
  ino_t inode;
  off_t size;
  timespec mtime;
  bool operator==(const Stamp& o) const {
    return inode == o.inode && size == o.size && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Stamp StampOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) ADD_FAILURE() << "no file at " << path;
  return {st.st_ino, st.st_size, st.st_mtim};
}

using NotesLockTest = SheetFolderTest;

// Another process takes the lock and is then killed with SIGKILL: while it
// lives, a start is told so and changes nothing; once it is gone, the lock is
// free again.
TEST_F(NotesLockTest, HeldByAnotherProcessUntilItIsKilled) {
  ASSERT_FALSE(NotesFolderLocked());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const char got = LockNotesFolder() == NotesLock::Held ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(ready[1], &got, 1);
    for (;;) pause();
  }
  close(ready[1]);
  char got = 0;
  ASSERT_EQ(read(ready[0], &got, 1), 1);
  close(ready[0]);
  ASSERT_EQ(got, 'y');

  const Stamp before = StampOf(NotesLockPath());
  const std::string bytes = ReadBytes(NotesLockPath());
  EXPECT_EQ(LockNotesFolder(), NotesLock::HeldElsewhere);
  EXPECT_FALSE(NotesFolderLocked());
  EXPECT_EQ(ReadNotesLockHolder().pid, std::to_string(holder));
  EXPECT_TRUE(StampOf(NotesLockPath()) == before) << "a start that finds the lock taken writes nothing";
  EXPECT_EQ(ReadBytes(NotesLockPath()), bytes);

  kill(holder, SIGKILL);
  int status = 0;
  waitpid(holder, &status, 0);
  // Taken in a child of its own, so this test process never holds the lock.
  const std::string lockPath = NotesLockPath();
  const ChildOutcome outcome = RunInChild(
      [&lockPath] {
        if (LockNotesFolder() != NotesLock::Held || !NotesFolderLocked()) return std::string("not taken");
        if (LockNotesFolder() != NotesLock::Held) return std::string("not held when taken again");
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        const NotesLockHolder written = ReadNotesLockHolder();
        if (written.pid != std::to_string(getpid()) || written.host != host)
          return "holder written as " + written.pid + " " + written.host;
        struct stat st {};
        if (stat(lockPath.c_str(), &st) != 0 || (st.st_mode & 07777) != 0600) return std::string("not 0600");
        return std::string();
      },
      false);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.text, "");
}

// A lock that cannot be taken the usual way: the first copy still starts and
// holds the notes (through the lock beside the socket, or on the folder
// itself), a second finds them held, and once the first is gone a new start
// holds them again.
struct LockFailureCase {
  const char* name;
  std::function<void(const std::string& folder)> setup;
  bool runtime = true;     // $XDG_RUNTIME_DIR set
  bool asNobody = false;   // root ignores the permission bits
  NotesLock first = NotesLock::Held;
  std::function<void(const std::string& folder)> between = nullptr;  // while the first holds the lock
};

void PrintTo(const LockFailureCase& c, std::ostream* os) { *os << c.name; }

class LockFailure : public SheetFolderTest, public ::testing::WithParamInterface<LockFailureCase> {
 protected:
  void TearDown() override { chmod(PrivateHome::Root().c_str(), 0700); }
};

char Code(NotesLock l) { return l == NotesLock::Held ? 'H' : l == NotesLock::HeldElsewhere ? 'E' : 'U'; }

// Runs LockNotesFolder in a child that then holds whatever it took until killed.
pid_t HoldInChild(bool asNobody, char& result) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    char got = 'N';
    if (!asNobody || (setgid(65534) == 0 && setuid(65534) == 0)) got = Code(LockNotesFolder());
    [[maybe_unused]] ssize_t n = write(ready[1], &got, 1);
    for (;;) pause();
  }
  close(ready[1]);
  if (read(ready[0], &result, 1) != 1) result = '?';
  close(ready[0]);
  return pid;
}

void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_P(LockFailure, NeverASecondWriterAndNeverLockedOut) {
  const LockFailureCase& c = GetParam();
  if (c.asNobody && geteuid() != 0) GTEST_SKIP() << "plays another user as root only";
  const fs::path runtime = FreshFolder("runtime");
  ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", c.runtime ? std::optional<std::string>(runtime.string()) : std::nullopt);
  if (c.asNobody) {
    // The notes are nobody's own, and the folders above let nobody through.
    for (const fs::path& p : {PrivateHome::Root(), stateHome_}) ASSERT_EQ(chmod(p.c_str(), 0711), 0);
    for (const std::string& p : {folder_, runtime.string()}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
  }
  c.setup(folder_);

  char first = 0, second = 0, third = 0;
  const pid_t holder = HoldInChild(c.asNobody, first);
  EXPECT_EQ(first, Code(c.first));
  if (c.between) c.between(folder_);
  const pid_t other = HoldInChild(c.asNobody, second);
  Kill(other);
  Kill(holder);
  if (c.first != NotesLock::Held) return;
  EXPECT_EQ(second, 'E') << "a second copy while the first holds the notes";
  const pid_t again = HoldInChild(c.asNobody, third);
  Kill(again);
  EXPECT_EQ(third, 'H') << "a start once the first is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockFailure,
    ::testing::Values(
        LockFailureCase{"LockFileIsAFolder", [](auto& f) { fs::create_directories(f + ".pindoble.lock"); }},
        LockFailureCase{"LockFileIsALink", [](auto& f) { fs::create_symlink(f + "elsewhere", f + ".pindoble.lock"); }},
        LockFailureCase{"LockFileIsAFolderAndNoRuntimeFolder",
                        [](auto& f) { fs::create_directories(f + ".pindoble.lock"); }, false},
        LockFailureCase{"LockFileOfAnotherUserReadOnly",
                        [](auto& f) {
                          WriteBytes(f + ".pindoble.lock", "");
                          chmod((f + ".pindoble.lock").c_str(), 0400);
                        },
                        true, true},
        LockFailureCase{"NotesFolderNotWritable", [](auto& f) { chmod(f.c_str(), 0500); }, true, true},
        // Neither the file nor the folder itself can be locked: refused, not run unlocked.
        LockFailureCase{"NothingLockable",
                        [](auto& f) {
                          fs::create_directories(f + ".pindoble.lock");
                          chmod(f.c_str(), 0300);
                        },
                        false, true, NotesLock::Unavailable},
        // The first copy could lock only beside the socket; the lock file is
        // mended while it runs: the second still finds the notes held.
        LockFailureCase{"LockFileMendedWhileTheFirstRuns",
                        [](auto& f) { fs::create_directories(f + ".pindoble.lock"); }, true, false, NotesLock::Held,
                        [](auto& f) { fs::remove(f + ".pindoble.lock"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotesLockTest, UnavailableSaysWhichFolderAndWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "plays another user as root only";
  fs::create_directories(NotesLockPath());
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  for (const fs::path& p : {PrivateHome::Root(), stateHome_}) ASSERT_EQ(chmod(p.c_str(), 0711), 0);
  ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0300), 0);
  const ChildOutcome outcome = RunInChild(
      [] {
        const NotesLock result = LockNotesFolder();
        if (result != NotesLock::Unavailable) return std::string("not Unavailable");
        return NotesLockFailureText();
      },
      true);
  if (outcome.text == kNoOrdinaryUser) GTEST_SKIP() << "cannot switch to an ordinary user here";
  chmod(PrivateHome::Root().c_str(), 0700);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.text, "Cannot lock the notes folder \"" + folder_ + "\". Is a directory.\n"
                          "Pindoble does not start, so that no second copy can overwrite your notes.");
}

}  // namespace
}  // namespace sheets_test
