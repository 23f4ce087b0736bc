// Closing a sheet moves its file into the desktop's trash, laid out so that a
// file manager can restore it; what no trash takes is kept beside the notes,
// and only an empty sheet is deleted.
#include <sched.h>
#include <sys/mount.h>
#include <time.h>

#include <functional>
#include <regex>

#include "folders.h"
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

  // Where a file manager puts the file back: the info entry's Path, unescaped.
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
  TrashedPlace where;
  ASSERT_EQ(TrashSheetFile(3, &where), TrashResult::Trashed);
  const time_t after = time(nullptr);
  EXPECT_EQ(where.file, InTrash("3.pnb"));
  EXPECT_EQ(where.info, InfoOf("3.pnb"));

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

// A batch writes every entry first and moves the files at its end; a name
// that a stray file takes in the meantime sends that sheet the one-by-one way.
TEST_F(Trash, ABatchMovesEveryFileAfterItsEntryAndCopesWithANameTakenMeanwhile) {
  WriteBytes(SheetPath(0), "zero");
  WriteBytes(SheetPath(1), "one");
  WriteBytes(SheetPath(2), "two");
  {
    const TrashFlushBatch batch;
    for (int n = 0; n < 3; ++n) ASSERT_EQ(TrashSheetFile(n), TrashResult::Trashed) << n;
    // Entries written, nothing moved yet.
    EXPECT_TRUE(fs::exists(SheetPath(0)));
    EXPECT_EQ(RestorePath(ReadBytes(InfoOf("1.pnb"))), SheetPath(1));
    EXPECT_FALSE(fs::exists(InTrash("1.pnb")));
    WriteBytes(InTrash("1.pnb"), "stray file");
  }
  EXPECT_FALSE(fs::exists(SheetPath(0)));
  EXPECT_FALSE(fs::exists(SheetPath(1)));
  EXPECT_FALSE(fs::exists(SheetPath(2)));
  EXPECT_EQ(ReadBytes(InTrash("0.pnb")), "zero");
  EXPECT_EQ(ReadBytes(InTrash("2.pnb")), "two");
  EXPECT_EQ(ReadBytes(InTrash("1.pnb")), "stray file");
  EXPECT_EQ(ReadBytes(InTrash("1.2.pnb")), "one");
  EXPECT_EQ(RestorePath(ReadBytes(InfoOf("1.2.pnb"))), SheetPath(1));
  // The stray keeps no entry of ours: it would restore it under the sheet's path.
  EXPECT_EQ(EntriesIn(TrashDir() + "info"),
            (std::set<std::string>{"0.pnb.trashinfo", "1.2.pnb.trashinfo", "2.pnb.trashinfo"}));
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

TEST_F(Trash, WhenTheTrashCannotTakeItTheSheetIsKeptBesideTheNotes) {
  // Its place is taken by a file: not even root can make the folder.
  WriteBytes(dataHome_ / "Trash", "not a folder");
  for (const char* text : {"first", "second"}) {
    WriteBytes(SheetPath(5), text);
    TrashedPlace where;
    ASSERT_EQ(TrashSheetFile(5, &where), TrashResult::Kept) << text;
    EXPECT_FALSE(fs::exists(SheetPath(5)));
    EXPECT_EQ(ReadBytes(where.file), text);
    EXPECT_EQ(where.info, "");
  }
  EXPECT_EQ(EntriesIn(At("closed")), (std::set<std::string>{"5.pnb", "5.2.pnb"}));
  EXPECT_EQ(ModeOf(At("closed")), 0700u);
  EXPECT_EQ(ReadBytes(dataHome_ / "Trash"), "not a folder");

  // Nowhere to keep it either: it stays, and the caller hears so.
  fs::remove_all(At("closed"));
  WriteBytes(At("closed"), "");
  WriteBytes(SheetPath(5), "third");
  EXPECT_EQ(TrashSheetFile(5), TrashResult::Failed);
  EXPECT_EQ(ReadBytes(SheetPath(5)), "third");
}

// A sheet on another file system than the user's trash goes to the trash at
// the top of its own file system, with a path relative to that top; where
// that trash is unusable, into closed/ beside it. A private tmpfs, mounted
// in a child's own mount namespace, stands for a USB stick or a separate /var.
TEST_F(Trash, ASheetOnAnotherFileSystemGoesToTheTrashAtItsTop) {
  const std::string mount = FreshFolder("stick").string();
  const std::string uid = std::to_string(OwnUid());
  const ChildOutcome outcome = RunInChild(
      [&]() -> std::string {
        if (unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=1m") != 0)
          return "<skip>";
        fs::create_directories(mount + "/notes");
        const std::string sheet = mount + "/notes/7.pnb";
        WriteBytes(sheet, "on the stick");
        TrashedPlace where;
        if (TopdirOf(sheet) != mount) return "topdir " + TopdirOf(sheet);
        if (MoveToTrash(sheet, &where) != TrashResult::Trashed) return "not trashed";
        const std::string bin = mount + "/.Trash-" + uid + "/";
        if (where.file != bin + "files/7.pnb" || ReadBytes(where.file) != "on the stick") return "file " + where.file;
        if (where.info != bin + "info/7.pnb.trashinfo") return "info " + where.info;
        if (RestorePath(ReadBytes(where.info)) != "notes/7.pnb") return "entry " + ReadBytes(where.info);
        if (fs::exists(TrashDir())) return "the home trash was made";

        // A file where that trash would be: kept beside the notes.
        fs::remove_all(bin);
        WriteBytes(mount + "/.Trash-" + uid, "");
        WriteBytes(sheet, "kept");
        if (MoveToTrash(sheet, &where) != TrashResult::Kept) return "not kept";
        if (where.file != mount + "/notes/closed/7.pnb" || ReadBytes(where.file) != "kept") return "kept " + where.file;
        return "";
      },
      false);
  if (outcome.text == "<skip>") GTEST_SKIP() << "needs root to mount a private tmpfs";
  ASSERT_TRUE(outcome.finished);
  EXPECT_EQ(outcome.text, "");
}

// The rules for the trash at the top of a file system, one setup each.
struct TopdirCase {
  const char* name;
  std::function<void(const fs::path& top, const std::string& uid)> setup;
  std::string trash;  // below the top, before the uid; "" when none may be used
  bool needsRoot = false;
};

void PrintTo(const TopdirCase& c, std::ostream* os) { *os << c.name; }

class TopdirTrash : public ::testing::TestWithParam<TopdirCase> {};

void Dir(const fs::path& p, mode_t mode) {
  fs::create_directories(p);
  chmod(p.c_str(), mode);
}
void GiveToAnother(const fs::path& p) { ASSERT_EQ(lchown(p.c_str(), 65534, 65534), 0); }

TEST_P(TopdirTrash, PicksTheSafeTrashOrNone) {
  const TopdirCase& c = GetParam();
  if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  const fs::path top = FreshFolder("top");
  const std::string uid = std::to_string(OwnUid());
  c.setup(top, uid);
  const std::string got = TopdirTrashFolder(top.string());
  if (c.trash.empty()) {
    EXPECT_EQ(got, "");
    return;
  }
  EXPECT_EQ(got, top.string() + "/" + c.trash + uid + "/");
  for (const std::string sub : {"", "files", "info"}) {
    const std::string dir = got + sub;
    EXPECT_EQ(ModeOf(dir), 0700u) << dir;
    struct stat st {};
    EXPECT_TRUE(lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == OwnUid()) << dir;
  }
}

using Top = const fs::path&;
using Uid = const std::string&;

INSTANTIATE_TEST_SUITE_P(
    Cases, TopdirTrash,
    ::testing::Values(
        TopdirCase{"NoTrashYet", [](Top, Uid) {}, ".Trash-"},
        TopdirCase{"StickySharedTrash", [](Top top, Uid) { Dir(top / ".Trash", 01777); }, ".Trash/"},
        TopdirCase{"SharedTrashWithoutStickyBit", [](Top top, Uid) { Dir(top / ".Trash", 0777); }, ".Trash-"},
        TopdirCase{"SharedTrashIsALink",
                   [](Top top, Uid) {
                     Dir(top / "elsewhere", 01777);
                     fs::create_directory_symlink(top / "elsewhere", top / ".Trash");
                   },
                   ".Trash-"},
        TopdirCase{"SharedTrashIsAFile", [](Top top, Uid) { WriteBytes(top / ".Trash", ""); }, ".Trash-"},
        TopdirCase{"OursInSharedTrashIsALink",
                   [](Top top, Uid uid) {
                     Dir(top / ".Trash", 01777);
                     Dir(top / "mine", 0700);
                     fs::create_directory_symlink(top / "mine", top / ".Trash" / uid);
                   },
                   ".Trash-"},
        TopdirCase{"OursInSharedTrashBelongsToAnother",
                   [](Top top, Uid uid) {
                     Dir(top / ".Trash", 01777);
                     Dir(top / ".Trash" / uid, 0700);
                     GiveToAnother(top / ".Trash" / uid);
                   },
                   ".Trash-", true},
        TopdirCase{"OwnTrashOpenToOthersIsTightened", [](Top top, Uid uid) { Dir(top / (".Trash-" + uid), 0777); },
                   ".Trash-"},
        TopdirCase{"OwnTrashIsAFile", [](Top top, Uid uid) { WriteBytes(top / (".Trash-" + uid), ""); }, ""},
        TopdirCase{"OwnTrashIsALink",
                   [](Top top, Uid uid) {
                     Dir(top / "mine", 0700);
                     fs::create_directory_symlink(top / "mine", top / (".Trash-" + uid));
                   },
                   ""},
        TopdirCase{"OwnTrashBelongsToAnother",
                   [](Top top, Uid uid) {
                     Dir(top / (".Trash-" + uid), 0700);
                     GiveToAnother(top / (".Trash-" + uid));
                   },
                   "", true},
        TopdirCase{"FilesFolderIsALink",
                   [](Top top, Uid uid) {
                     Dir(top / (".Trash-" + uid), 0700);
                     Dir(top / "elsewhere", 0700);
                     fs::create_directory_symlink(top / "elsewhere", top / (".Trash-" + uid) / "files");
                   },
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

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
