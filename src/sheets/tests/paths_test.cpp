// Where the sheet files live: the private state folder and the name rule.
#include <cstdint>
#include <limits>

#include "another_user.h"
#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

// ---- TempFolder ----

struct FolderCase {
  // Also becomes the last part of the test's name, so it may hold only letters, digits and
  // underscores and must differ from case to case.
  const char* name;
  // XDG_STATE_HOME; "{base}" stands for a fresh folder, nullopt for unset.
  std::optional<std::string> stateHome;
  // The expected folder below {base}; HOME is {base}/home.
  std::string expected;
};

// GoogleTest finds this by argument type and prints a failing case by its name instead of dumping
// the struct's bytes.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class TempFolderChoice : public ::testing::TestWithParam<FolderCase> {};

// Replaces the first "{base}" only; 6 is the length of that marker. Text without it, such as
// "relative/state" or "", comes back unchanged.
std::string Expand(std::string text, const std::string& base) {
  if (auto at = text.find("{base}"); at != std::string::npos) text.replace(at, 6, base);
  return text;
}

TEST_P(TempFolderChoice, PicksTheFolderAndCreatesItPrivate) {
  const FolderCase& c = GetParam();
  const std::string base = FreshFolder("choice").string();
  fs::create_directory(base + "/home");
  // HOME is set in every case, so a choice that falls back to it still lands below the fresh
  // folder and not in the home of whoever runs the tests.
  ScopedEnv home("HOME", base + "/home");
  std::optional<std::string> stateHome;
  // Unset and empty stay apart here: nullopt leaves the variable unset, while "" sets it to an
  // empty value. Both must end up at HOME.
  if (c.stateHome) stateHome = Expand(*c.stateHome, base);
  ScopedEnv state("XDG_STATE_HOME", stateHome);

  const std::string folder = TempFolder();

  // The result ends in a slash and has no doubled one: "{base}/state" and "{base}/state/" both
  // give "/state/pindoble/" below base.
  EXPECT_EQ(folder, base + c.expected);
  ASSERT_TRUE(fs::is_directory(folder));
  // The folder and the parent we had to create are both private.
  EXPECT_EQ(ModeOf(folder), 0700u);
  // The first parent_path only drops the trailing slash, the second gives the real parent:
  // "/b/state/pindoble/" becomes "/b/state/pindoble", then "/b/state".
  EXPECT_EQ(ModeOf(fs::path(folder).parent_path().parent_path().string()), 0700u);
  EXPECT_EQ(TempFolder(), folder) << "a second call must give the same folder";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempFolderChoice,
    ::testing::Values(
        FolderCase{"StateHomeSet", "{base}/state", "/state/pindoble/"},
        FolderCase{"StateHomeWithTrailingSlash", "{base}/state/", "/state/pindoble/"},
        FolderCase{"StateHomeNested", "{base}/a/b", "/a/b/pindoble/"},
        FolderCase{"StateHomeUnsetUsesHome", std::nullopt, "/home/.local/state/pindoble/"},
        FolderCase{"StateHomeEmptyUsesHome", "", "/home/.local/state/pindoble/"},
        FolderCase{"StateHomeRelativeUsesHome", "relative/state", "/home/.local/state/pindoble/"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TempFolder, TightensAnExistingFolderThatOthersMayEnter) {
  for (const mode_t mode : {0700, 0750, 0755, 0777}) {
    // The trace shows the mode in decimal, so 0755 appears as 493.
    SCOPED_TRACE(mode);
    const std::string base = FreshFolder("existing").string();
    fs::create_directories(base + "/pindoble");
    // The mode a new folder gets depends on the umask, so chmod sets the exact one to start from.
    ASSERT_EQ(chmod((base + "/pindoble").c_str(), mode), 0);
    ScopedEnv state("XDG_STATE_HOME", base);

    EXPECT_EQ(TempFolder(), base + "/pindoble/");
    EXPECT_EQ(ModeOf(base + "/pindoble"), 0700u);
  }
}

// Another user's folder (or their link to one) could hold links of theirs
// that a store would follow: nothing is read from or written into it.
TEST(TempFolder, AnotherUsersFolderIsRefused) {
  const std::string base = FreshFolder("foreign").string();
  ScopedEnv state("XDG_STATE_HOME", base);
  const std::string folder = base + "/pindoble/";
  fs::create_directories(folder);
  // A mode other than 0700 lets the last check tell whether the refused folder was tightened all
  // the same.
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  WriteBytes(folder + "0.pnb", "theirs");
  WriteBytes(folder + "1.pnb", "theirs too");
  const std::string refused = "Cannot use folder \"" + folder + "\". It belongs to another user.";

  // From here to the end of the test the folder counts as another user's, so the setup has to come
  // before this line.
  ScopedAnotherUser other;
  EXPECT_EQ(FileErrorOf([] { TempFolder(); }), refused);
  // SheetPath is called inside the lambda, so the refusal is caught whether it comes from building
  // the path or from writing.
  EXPECT_EQ(FileErrorOf([] { WriteTextFile(SheetPath(0), "mine"); }), refused);
  // Unlike the two calls above, these four report no error. Sheets 0 and 1 do exist and number 2
  // is free, so "not there" and "not renamed" can only come from the refusal.
  EXPECT_FALSE(SheetFileExists(0));
  EXPECT_FALSE(RenameSheetFile(1, 2));
  DeleteSheetFile(0);
  PurgeSheetFiles();

  EXPECT_EQ(EntriesIn(folder), (std::set<std::string>{"0.pnb", "1.pnb"}));
  EXPECT_EQ(ReadBytes(folder + "0.pnb"), "theirs");
  EXPECT_EQ(ModeOf(folder), 0755u);
}

TEST(TempFolder, UncreatableFolderStillGivesThePathAndWritesFail) {
  const std::string base = FreshFolder("blocked").string();
  // A plain file in the middle of the path stops the creation for root too, which a folder without
  // write permission would not.
  WriteBytes(base + "/file", "a file where a folder should be");
  ScopedEnv state("XDG_STATE_HOME", base + "/file/state");

  EXPECT_EQ(TempFolder(), base + "/file/state/pindoble/");
  // Built outside the lambda: getting the path must succeed, and only the write may fail.
  const std::string sheet = SheetPath(0);
  EXPECT_EQ(FileErrorOf([&] { WriteTextFile(sheet, "x"); }),
            "Cannot create file \"" + sheet + "\". Not a directory");
}

// ---- SheetPath ----

struct PathCase {
  // The cases reach both ends of the range. The smallest value has no positive counterpart in 32
  // bits, so a name made by negating the number would overflow.
  std::int32_t n;
  const char* fileName;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.n; }

class SheetPathName : public ::testing::TestWithParam<PathCase> {};

TEST_P(SheetPathName, IsTheFolderThenNumberThenExtension) {
  const std::string base = FreshFolder("names").string();
  ScopedEnv state("XDG_STATE_HOME", base);
  EXPECT_EQ(SheetPath(GetParam().n), base + "/pindoble/" + GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetPathName,
                         ::testing::Values(PathCase{0, "0.pnb"}, PathCase{7, "7.pnb"},
                                           PathCase{12, "12.pnb"}, PathCase{-1, "-1.pnb"},
                                           PathCase{1000, "1000.pnb"},
                                           PathCase{std::numeric_limits<std::int32_t>::max(),
                                                    "2147483647.pnb"},
                                           PathCase{std::numeric_limits<std::int32_t>::min(),
                                                    "-2147483648.pnb"}),
                         [](const auto& info) {
                           // Test names allow neither a dot nor a minus sign: "12.pnb" becomes
                           // "12" and "-1.pnb" becomes "Minus1".
                           std::string name = info.param.fileName;
                           name = name.substr(0, name.find('.'));
                           return name[0] == '-' ? "Minus" + name.substr(1) : name;
                         });

}  // namespace
}  // namespace sheets_test
