// The notes folder's lock: one holder at a time, and it never outlives the
// process that holds it.
#include <signal.h>
#include <sys/stat.h>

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

TEST_F(NotesLockTest, NoLockFileMeansUnavailableNotHeld) {
  // A folder in the lock file's place: no one can open it for writing.
  fs::create_directories(NotesLockPath());
  const ChildOutcome outcome = RunInChild(
      [] {
        const NotesLock result = LockNotesFolder();
        if (result != NotesLock::Unavailable) return std::string("not Unavailable");
        return std::string(NotesFolderLocked() ? "locked" : "");
      },
      false);
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.text, "");
  EXPECT_TRUE(ReadNotesLockHolder().pid.empty());
}

}  // namespace
}  // namespace sheets_test
