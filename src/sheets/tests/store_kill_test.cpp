// A store killed at any moment leaves the old text or the new one, never a
// mix, and the next start clears what the killed store left behind.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "notes_lock.h"
#include "sheets_test_support.h"
#include "temporary_files.h"

namespace sheets_test {
namespace {

// Large enough that a store takes a while, so most kills land inside one.
std::string Text(char fill, std::size_t size) {
  std::string text(size, fill);
  for (std::size_t i = 64; i < size; i += 64) text[i - 2] = '\r', text[i - 1] = '\n';
  return text;
}

TEST_F(SheetFolderTest, KilledStoresNeverTearASheet) {
  const std::string path = SheetPath(0);
  const std::string texts[] = {Text('a', 512 << 10), Text('b', 384 << 10 | 17), Text('c', 128 << 10)};
  WriteTextFile(path, texts[0]);
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  std::uniform_int_distribution<int> delayUs(0, 20000);
  int leftovers = 0;

  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Stores one text after another until it is killed.
      for (std::size_t i = round;; ++i) {
        try {
          WriteTextFile(path, texts[i % 3]);
        } catch (...) {
          _exit(1);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: a store failed";

    const std::string now = ReadBytes(path);
    EXPECT_TRUE(now == texts[0] || now == texts[1] || now == texts[2])
        << "torn sheet of " << now.size() << " bytes";
    const std::set<std::string> entries = EntriesIn(folder_);
    if (entries.size() > 1) ++leftovers;

    // What the next start does before anything else, in a process of its
    // own as a start is: the notes lock, then the clean-up it makes safe.
    const ChildOutcome start = RunInChild(
        [] {
          if (LockNotesFolder() != NotesLock::Held) return std::string("the notes lock was not taken");
          RemoveStaleTemporaryFiles(NotesFolderLocation());
          return std::string();
        },
        false);
    ASSERT_TRUE(start.finished);
    EXPECT_EQ(start.text, "");
    EXPECT_EQ(EntriesIn(folder_), (std::set<std::string>{".pindoble.lock", "0.pnb"}));
    std::filesystem::remove(NotesLockPath());
  }
  // Otherwise the rounds proved nothing about kills in the middle of a store.
  EXPECT_GT(leftovers, 0) << "no kill landed inside a store";
}

}  // namespace
}  // namespace sheets_test
