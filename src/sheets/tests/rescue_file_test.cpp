// Rescue files: a new private file per rescue, in the first folder that takes
// it, never replacing anything.
#include <sys/stat.h>
#include <time.h>

#include "rescue_file.h"
#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

// 2026-03-04 05:06:07 UTC.
constexpr std::time_t kWhen = 1772600767;

// Names in UTC; the zone the binary had is back afterwards.
class RescueFileTest : public ::testing::Test {
 protected:
  // Members are initialised before the constructor body runs, so TZ is already UTC when tzset
  // reads it.
  RescueFileTest() { tzset(); }
  ~RescueFileTest() override {
    // The old TZ must be back before tzset reads it. Left to the member's own destructor, which
    // runs after this body, it would return too late and the C library would stay on UTC.
    utc_.reset();
    tzset();
  }
  std::optional<ScopedEnv> utc_{std::in_place, "TZ", std::string("UTC")};
};

TEST_F(RescueFileTest, WritesTheBytesToANewPrivateFileNamedByDateAndTime) {
  const fs::path folder = FreshFolder("rescue");
  // The length is given because the text holds a zero byte, at which a plain literal would end
  // after 20 bytes: 20 for the two lines, 1 for the zero, 6 for "bytes " and 2 for the last pair.
  const std::string text("line one\r\nline two\r\n\0bytes \xff\xfe", 29);
  // A umask of 0277 would cut a requested 0600 down to 0400, and a umask of 0 removes nothing from
  // a mode that is too wide. The file must be 0600 under each.
  for (mode_t mask : {mode_t{022}, mode_t{0277}, mode_t{0}}) {
    // Emptied in each round, or the second file would find the plain name taken and get "-2". The
    // folder is made before the umask changes, so that 0277 cannot lock it.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const mode_t old = umask(mask);
    const std::string path = WriteRescueFile(text, {folder.string()}, kWhen);
    umask(old);
    EXPECT_EQ(path, (folder / "rescue-20260304-050607.txt").string()) << "umask " << mask;
    EXPECT_EQ(ReadBytes(path), text);
    EXPECT_EQ(ModeOf(path), 0600u) << "umask " << mask;
    EXPECT_EQ(EntriesIn(folder.string()).size(), 1u);
  }
}

TEST_F(RescueFileTest, NeverReplacesWhatHasTheName) {
  const fs::path folder = FreshFolder("rescue");
  WriteBytes(folder / "rescue-20260304-050607.txt", "earlier rescue");
  const fs::path elsewhere = FreshFolder("elsewhere") / "victim.txt";
  WriteBytes(elsewhere, "not to be touched");
  // A link holds the second name. An open that followed it would write into victim.txt, so the
  // link has to count as taken and the next name is "-3".
  fs::create_symlink(elsewhere, folder / "rescue-20260304-050607-2.txt");

  // A folder given with a trailing slash yields the same path as one without, with no doubled
  // slash.
  EXPECT_EQ(WriteRescueFile("new", {folder.string() + "/"}, kWhen), (folder / "rescue-20260304-050607-3.txt").string());
  EXPECT_EQ(WriteRescueFile("newer", {folder.string()}, kWhen), (folder / "rescue-20260304-050607-4.txt").string());
  EXPECT_EQ(ReadBytes(folder / "rescue-20260304-050607.txt"), "earlier rescue");
  EXPECT_EQ(ReadBytes(elsewhere), "not to be touched");
  EXPECT_EQ(ReadBytes(folder / "rescue-20260304-050607-3.txt"), "new");
}

TEST_F(RescueFileTest, FallsBackToTheNextFolderThatTakesIt) {
  const fs::path second = FreshFolder("second");
  const fs::path aFile = FreshFolder("file") / "plain";
  WriteBytes(aFile, "x");
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::string expected;
  };
  // The cases share one folder and run in this order: each success uses up a name, so the expected
  // suffix goes from none to "-2" to "-3". Moving or adding a case changes the names after it.
  const std::vector<Case> cases = {
      {"missing folder first", {(second / "missing").string(), second.string()},
       (second / "rescue-20260304-050607.txt").string()},
      {"a file in the folder's place", {aFile.string(), second.string()},
       (second / "rescue-20260304-050607-2.txt").string()},
      {"empty entry skipped", {"", second.string()}, (second / "rescue-20260304-050607-3.txt").string()},
      {"no folder takes it", {aFile.string(), (second / "missing").string()}, ""},
      {"no folders", {}, ""},
  };
  // An empty path is the answer when no folder takes the text.
  for (const Case& c : cases) EXPECT_EQ(WriteRescueFile("text", c.folders, kWhen), c.expected) << c.name;
}

// When neither the notes nor the home folder takes it, the session's own
// runtime folder and then the temporary folder still may; another user's
// notes folder never gets it.
TEST_F(RescueFileTest, FoldersAreTheNotesFolderHomeRuntimeThenTemporary) {
  const fs::path state = FreshFolder("state");
  const fs::path home = FreshFolder("home");
  ScopedEnv stateHome("XDG_STATE_HOME", state.string());
  ScopedEnv homeVar("HOME", home.string());
  // The notes folder is listed with its trailing slash, the other folders without one.
  const std::string notes = (state / "pindoble").string() + "/";
  {
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
    ScopedEnv tmp("TMPDIR", "/var/tmp");
    EXPECT_EQ(RescueFolders(), (std::vector<std::string>{notes, home.string(), "/run/user/1000", "/var/tmp"}));
  }
  {
    // Relative values are no folders; the temporary folder is then /tmp.
    ScopedEnv runtime("XDG_RUNTIME_DIR", "relative");
    ScopedEnv tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(RescueFolders(), (std::vector<std::string>{notes, home.string(), "/tmp"}));
  }
  // Only root can give a folder to another user, so for anyone else the test ends here.
  if (geteuid() != 0) return;
  // Nothing in this test creates the notes folder itself; it is there because the calls to
  // RescueFolders above had it made.
  ASSERT_EQ(chown(notes.c_str(), 65534, 65534), 0);
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", "/var/tmp");
  // The foreign folder is left out of the list without an error, and the unset runtime folder
  // leaves no empty entry.
  EXPECT_EQ(RescueFolders(), (std::vector<std::string>{home.string(), "/var/tmp"}));
}

}  // namespace
}  // namespace sheets_test
