// Closing a sheet moves its file into the desktop's trash, laid out so that a
// file manager can restore it; what cannot or need not go there is deleted.
#include <time.h>

#include <regex>

#include "sheets_test_support.h"
#include "trash.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

// A sheet folder and a private trash in $XDG_DATA_HOME, both on the test's file system.
class Trash : public SheetFolderTest {
 protected:
  Trash() : dataHome_(FreshFolder("data")), dataGuard_("XDG_DATA_HOME", dataHome_.string()) {}
  std::string TrashDir() const { return (dataHome_ / "Trash").string() + "/"; }
  std::string InTrash(const std::string& name) const { return TrashDir() + "files/" + name; }
  std::string InfoOf(const std::string& name) const { return TrashDir() + "info/" + name + ".trashinfo"; }

  // The original path a file manager reads from an info entry, unescaped.
  static std::string RestorePath(const std::string& info) {
    std::smatch m;
    if (!std::regex_search(info, m, std::regex("\nPath=([^\n]*)\n"))) return {};
    std::string escaped = m[1], path;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      if (escaped[i] == '%' && i + 2 < escaped.size()) {
        path.push_back(static_cast<char>(std::stoi(escaped.substr(i + 1, 2), nullptr, 16)));
        i += 2;
      } else {
        path.push_back(escaped[i]);
      }
    }
    return path;
  }

  fs::path dataHome_;
  ScopedEnv dataGuard_;
};

TEST_F(Trash, ClosedSheetGoesToTheTrashAndRestoresWithItsText) {
  WriteBytes(SheetPath(3), "line one\r\nline two");
  const time_t before = time(nullptr);
  ASSERT_EQ(TrashSheetFile(3), TrashResult::Trashed);
  const time_t after = time(nullptr);

  EXPECT_FALSE(fs::exists(SheetPath(3)));
  EXPECT_EQ(ReadBytes(InTrash("3.pnb")), "line one\r\nline two");
  const std::string info = ReadBytes(InfoOf("3.pnb"));
  auto entry = [](time_t when) {
    return "[Trash Info]\nPath=" + EscapeTrashPath(SheetPath(3)) + "\nDeletionDate=" + TrashDeletionDate(when) + "\n";
  };
  EXPECT_TRUE(info == entry(before) || info == entry(after)) << info;
  for (const std::string& dir : {TrashDir(), TrashDir() + "files", TrashDir() + "info"})
    EXPECT_EQ(ModeOf(dir), 0700u) << dir;

  // What a file manager does to restore it.
  const std::string original = RestorePath(info);
  ASSERT_EQ(original, SheetPath(3));
  fs::rename(InTrash("3.pnb"), original);
  fs::remove(InfoOf("3.pnb"));
  EXPECT_EQ(ReadBytes(original), "line one\r\nline two");
}

TEST_F(Trash, NamesAlreadyTakenInTheTrashGetANumber) {
  // A trashed 3.pnb with its entry, and strays of a name each: a file
  // without its entry, an entry without its file.
  WriteBytes(InTrash("3.pnb"), "earlier");
  WriteBytes(InfoOf("3.pnb"), "[Trash Info]\n");
  WriteBytes(InTrash("3.2.pnb"), "stray file");
  WriteBytes(InfoOf("3.3.pnb"), "[Trash Info]\n");

  for (const char* text : {"first", "second"}) {
    WriteBytes(SheetPath(3), text);
    ASSERT_EQ(TrashSheetFile(3), TrashResult::Trashed) << text;
  }
  EXPECT_EQ(ReadBytes(InTrash("3.4.pnb")), "first");
  EXPECT_EQ(ReadBytes(InTrash("3.5.pnb")), "second");
  EXPECT_EQ(RestorePath(ReadBytes(InfoOf("3.5.pnb"))), SheetPath(3));
  // Nothing of the others was touched, and no entry was left without its file.
  EXPECT_EQ(ReadBytes(InTrash("3.pnb")), "earlier");
  EXPECT_EQ(ReadBytes(InTrash("3.2.pnb")), "stray file");
  EXPECT_FALSE(fs::exists(InfoOf("3.2.pnb")));
  EXPECT_FALSE(fs::exists(InTrash("3.3.pnb")));
  EXPECT_EQ(EntriesIn(TrashDir() + "info"),
            (std::set<std::string>{"3.pnb.trashinfo", "3.3.pnb.trashinfo", "3.4.pnb.trashinfo",
                                   "3.5.pnb.trashinfo"}));
}

TEST_F(Trash, EmptyMissingAndFolderNeverReachTheTrash) {
  WriteBytes(SheetPath(1), "");
  EXPECT_EQ(TrashSheetFile(1), TrashResult::Deleted);
  EXPECT_FALSE(fs::exists(SheetPath(1)));

  EXPECT_EQ(TrashSheetFile(2), TrashResult::Missing);

  fs::create_directories(SheetPath(4) + "/inner");
  EXPECT_EQ(TrashSheetFile(4), TrashResult::Failed);
  EXPECT_TRUE(fs::is_directory(SheetPath(4) + "/inner"));

  EXPECT_FALSE(fs::exists(TrashDir())) << "no trash is made for nothing";
}

TEST_F(Trash, BeforeEmptyingAReadOnlySheetStaysForItsWriteToFail) {
  WriteBytes(SheetPath(0), "protected");
  chmod(SheetPath(0).c_str(), 0444);
  EXPECT_EQ(TrashSheetFileBeforeEmptying(0), TrashResult::Failed);
  EXPECT_EQ(ReadBytes(SheetPath(0)), "protected");
  EXPECT_FALSE(fs::exists(TrashDir()));

  chmod(SheetPath(0).c_str(), 0644);
  EXPECT_EQ(TrashSheetFileBeforeEmptying(0), TrashResult::Trashed);
  EXPECT_EQ(ReadBytes(InTrash("0.pnb")), "protected");
  EXPECT_EQ(TrashSheetFileBeforeEmptying(0), TrashResult::Missing);
}

TEST_F(Trash, ATrashThatCannotBeMadeMeansTheFileIsDeletedAsBefore) {
  // Its place is taken by a file: not even root can make the folder.
  WriteBytes(dataHome_ / "Trash", "not a folder");
  WriteBytes(SheetPath(5), "text");
  EXPECT_EQ(TrashSheetFile(5), TrashResult::Deleted);
  EXPECT_FALSE(fs::exists(SheetPath(5)));
  EXPECT_EQ(ReadBytes(dataHome_ / "Trash"), "not a folder");
}

TEST_F(Trash, ASheetOnAnotherFileSystemThanTheTrashIsDeleted) {
  // /dev/shm is a RAM file system on any ordinary Linux.
  struct stat shm {}, here {};
  if (stat("/dev/shm", &shm) != 0 || stat(dataHome_.c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
      access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "needs a writable /dev/shm on another file system than " << dataHome_;
  char pattern[] = "/dev/shm/pindoble-trash-test-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string elsewhere = std::string(pattern) + "/7.pnb";
  WriteBytes(elsewhere, "text");
  EXPECT_EQ(MoveToTrash(elsewhere), TrashResult::Deleted);
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_FALSE(fs::exists(TrashDir()));
  fs::remove_all(pattern);
}

TEST(TrashFolder, FollowsXdgDataHomeAndIgnoresARelativeOne) {
  {
    ScopedEnv data("XDG_DATA_HOME", "/data/home/");
    EXPECT_EQ(TrashFolder(), "/data/home/Trash/");
  }
  ScopedEnv home("HOME", "/home/someone");
  for (const std::optional<std::string>& value : {std::optional<std::string>("relative/data"),
                                                  std::optional<std::string>(""), std::optional<std::string>()}) {
    ScopedEnv data("XDG_DATA_HOME", value);
    EXPECT_EQ(TrashFolder(), "/home/someone/.local/share/Trash/") << value.value_or("(unset)");
  }
}

TEST(TrashInfo, PathsAreEscapedAsUrlsExceptForUnreservedBytesAndSlashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"/home/ann/.local/state/pindoble/3.pnb", "/home/ann/.local/state/pindoble/3.pnb"},
      {"/a b/c%d#e?f", "/a%20b/c%25d%23e%3Ff"},
      {"/x-y_z~/\xC3\xBC", "/x-y_z~/%C3%BC"},
      {"/bad\xFF\n", "/bad%FF%0A"},
  };
  for (const auto& [path, escaped] : cases) EXPECT_EQ(EscapeTrashPath(path), escaped) << path;
}

TEST(TrashInfo, DeletionDateIsLocalTimeWithoutZone) {
  const std::pair<const char*, const char*> cases[] = {{"UTC", "2004-08-31T22:32:08"},
                                                       {"UTC-2", "2004-09-01T00:32:08"}};
  for (const auto& [zone, date] : cases) {
    ScopedEnv tz("TZ", zone);
    tzset();
    EXPECT_EQ(TrashDeletionDate(1093991528), date) << zone;
  }
  tzset();
}

TEST(TrashInfo, CandidateNamesPutTheNumberBeforeTheFirstDot) {
  const std::tuple<std::string, int, std::string> cases[] = {
      {"3.pnb", 1, "3.pnb"}, {"3.pnb", 2, "3.2.pnb"}, {"notes", 3, "notes.3"}, {"a.tar.gz", 2, "a.2.tar.gz"}};
  for (const auto& [name, n, candidate] : cases) EXPECT_EQ(TrashCandidateName(name, n), candidate) << name << n;
}

}  // namespace
}  // namespace sheets_test
