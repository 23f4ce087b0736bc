// The lock helper on a file and on a folder: one holder at a time, and the
// lock goes with its holder, also when the holder is killed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "file_lock.h"
#include "files_test_support.h"

namespace files_test {
namespace {

struct LockCase {
  const char* name;
  int (*lock)(const std::string&);
  bool folder;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockHelper : public ::testing::TestWithParam<LockCase> {};

// Whether a new taker gets the lock; what it took is dropped again at once.
bool Free(const LockCase& c, const std::string& path) {
  const int fd = c.lock(path);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

TEST_P(LockHelper, OneHolderAtATimeAndFreedWhenTheHolderDies) {
  const LockCase& c = GetParam();
  const std::string path = FreshFolder() + "lock";
  if (c.folder) std::filesystem::create_directory(path);
  const int first = c.lock(path);
  ASSERT_GE(first, 0);
  EXPECT_FALSE(Free(c, path));
  EXPECT_EQ(errno, EWOULDBLOCK);
  close(first);
  EXPECT_TRUE(Free(c, path)) << "a released lock is free again";

  // A holder killed outright frees it too: the kernel drops the lock.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const char held = c.lock(path) >= 0 ? 'y' : 'n';
    [[maybe_unused]] ssize_t n = write(ready[1], &held, 1);
    pause();
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(Free(c, path)) << "another process holds it";
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(Free(c, path));
  close(ready[0]);
  close(ready[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, LockHelper,
                         ::testing::Values(LockCase{"File", LockFile, false}, LockCase{"Folder", LockFolder, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LockFile, MakesAPrivateFileAndNeverFollowsALink) {
  const std::string folder = FreshFolder();
  const int fd = LockFile(folder + "lock");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ModeOf(folder + "lock"), 0600u);
  close(fd);
  WriteBytes(folder + "target", "kept");
  std::filesystem::create_symlink("target", folder + "link");
  EXPECT_LT(LockFile(folder + "link"), 0);
  EXPECT_EQ(ReadBytes(folder + "target"), "kept");
}

}  // namespace
}  // namespace files_test
