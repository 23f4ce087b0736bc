// Whole-file reads and atomic replaces: never blocking on what is no regular
// file, and the permission bits of new files.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <exception>
#include <functional>

#include "file_io.h"
#include "files_test_support.h"
#include "too_large_file.h"

namespace files_test {
namespace {

namespace fs = std::filesystem;

// A FIFO with no writer or reader blocks a plain open for ever; the socket
// and the terminal device cannot be opened as files at all.
struct SpecialCase {
  const char* name;
  std::function<std::string(const std::string& folder)> make;  // returns the path
};

void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.name; }

const SpecialCase kSpecialCases[] = {
    {"Fifo",
     [](const std::string& folder) {
       const std::string path = folder + "fifo";
       EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
       return path;
     }},
    {"LinkToFifo",
     [](const std::string& folder) {
       EXPECT_EQ(mkfifo((folder + "fifo").c_str(), 0600), 0);
       fs::create_symlink("fifo", folder + "link");
       return folder + "link";
     }},
    {"Socket",
     [](const std::string& folder) {
       const std::string path = folder + "sock";
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un addr{};
       addr.sun_family = AF_UNIX;
       path.copy(addr.sun_path, sizeof addr.sun_path - 1);
       EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
       close(fd);
       return path;
     }},
    {"CharacterDevice", [](const std::string&) { return std::string("/dev/null"); }},
};

class NotRegular : public ::testing::TestWithParam<SpecialCase> {};

TEST_P(NotRegular, IsNeitherReadNorWritten) {
  const std::string folder = FreshFolder();
  const std::string path = GetParam().make(folder);
  const auto before = EntriesIn(folder);
  const fs::file_type type = fs::status(path).type();

  std::string bytes = "untouched";
  EXPECT_EQ(ReadWholeFile(path, bytes), kNotARegularFile);
  EXPECT_EQ(bytes, "untouched");
  bool shortWrite = true;
  EXPECT_EQ(ReplaceFile(path, "text", NewFileMode::Private, shortWrite), kNotARegularFile);
  EXPECT_FALSE(shortWrite);

  EXPECT_EQ(fs::status(path).type(), type) << "it must stay what it was";
  EXPECT_EQ(EntriesIn(folder), before) << "no temporary file may stay";
}

INSTANTIATE_TEST_SUITE_P(Cases, NotRegular, ::testing::ValuesIn(kSpecialCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReadWholeFile, FolderAndMissingFileGiveTheirReasons) {
  const std::string folder = FreshFolder();
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(folder, bytes), EISDIR);
  EXPECT_EQ(ReadWholeFile(folder + "missing", bytes), ENOENT);
}

TEST(ReadWholeFile, ReadsEveryByte) {
  const std::string path = FreshFolder() + "f";
  std::string all;
  for (int i = 0; i < 300000; ++i) all += static_cast<char>(i * 7);
  WriteBytes(path, all);
  std::string bytes = "old";
  ASSERT_EQ(ReadWholeFile(path, bytes), 0);
  EXPECT_TRUE(bytes == all);
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Too large to hold: the allocation's failure comes out of the read, which
// keeps no descriptor open and leaves the caller's bytes alone.
TEST(ReadWholeFile, AFileTooLargeToHoldLeavesNoDescriptorOpen) {
  const TooLargeFile large;
  if (large.Unavailable()) GTEST_SKIP() << large.Unavailable();
  std::string bytes = "old";
  const std::size_t before = OpenDescriptors();
  for (int i = 0; i < 3; ++i) EXPECT_THROW(ReadWholeFile(large.Path(), bytes), std::exception);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(bytes, "old");
}

// ---- the bits of new and replaced files ----

struct ModeCase {
  NewFileMode mode;
  mode_t umask;
  mode_t expected;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << (c.mode == NewFileMode::Private ? "Private" : "Umask") << std::oct << c.umask;
}

class NewFileBits : public ::testing::TestWithParam<ModeCase> {};

TEST_P(NewFileBits, FollowTheChosenRule) {
  const std::string path = FreshFolder() + "new";
  const mode_t old = umask(GetParam().umask);
  bool shortWrite = false;
  const int err = ReplaceFile(path, "text", GetParam().mode, shortWrite);
  umask(old);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(ModeOf(path), GetParam().expected);

  // A replaced file keeps the bits it had, whichever rule the caller asks for.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  ASSERT_EQ(ReplaceFile(path, "again", GetParam().mode, shortWrite), 0);
  EXPECT_EQ(ModeOf(path), 0640u);
  EXPECT_EQ(ReadBytes(path), "again");
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFileBits,
                         ::testing::Values(ModeCase{NewFileMode::Private, 022, 0600},
                                           ModeCase{NewFileMode::Private, 0, 0600},
                                           ModeCase{NewFileMode::Private, 0777, 0600},
                                           ModeCase{NewFileMode::Umask, 022, 0644},
                                           ModeCase{NewFileMode::Umask, 077, 0600}));

}  // namespace
}  // namespace files_test
