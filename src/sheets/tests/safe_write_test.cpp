// Writes replace a file whole or not at all, and failures carry the exact texts.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>

#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

std::string OctalName(const ::testing::TestParamInfo<mode_t>& info) {
  char name[16];
  std::snprintf(name, sizeof name, "Mode%04o", static_cast<unsigned>(info.param));
  return name;
}

std::string CannotCreate(const std::string& path, const std::string& reason) {
  return "Cannot create file \"" + path + "\". " + reason;
}

// ---- files that may not be written ----

class ReadOnlyTarget : public SheetFolderTest, public ::testing::WithParamInterface<mode_t> {};

// No write bit means read-only for everyone: this holds when the tests run as root too.
TEST_P(ReadOnlyTarget, IsRefusedAndStaysUnchanged) {
  const std::string path = At("6.pnb");
  WriteBytes(path, "old text\r\n");
  ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);

  EXPECT_EQ(FileErrorOf([&] { WriteTextFile(path, "new text"); }),
            CannotCreate(path, "Permission denied"));

  EXPECT_EQ(ModeOf(path), GetParam());
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path), "old text\r\n");
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"6.pnb"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadOnlyTarget, ::testing::Values(0444, 0400, 0555, 0000),
                         OctalName);

// ---- failures with the exact text, leaving the folder as it was ----

struct FailureCase {
  const char* name;
  const char* path;  // below the sheet folder
  std::string reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class WriteFailure : public SheetFolderTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  void SetUp() override {
    SheetFolderTest::SetUp();
    fs::create_directories(At("folder/inner"));
    WriteBytes(At("plain.txt"), "plain");
    fs::create_symlink("loop-b", At("loop-a"));
    fs::create_symlink("loop-a", At("loop-b"));
  }
};

TEST_P(WriteFailure, GivesTheCannotCreateText) {
  const std::set<std::string> before = EntriesIn(folder_);
  const std::string path = At(GetParam().path);

  EXPECT_EQ(FileErrorOf([&] { WriteTextFile(path, "text"); }),
            CannotCreate(path, GetParam().reason));

  EXPECT_EQ(EntriesIn(folder_), before);
  EXPECT_EQ(ReadBytes(At("plain.txt")), "plain");
  EXPECT_EQ(EntriesIn(At("folder")), std::set<std::string>{"inner"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFailure,
    ::testing::Values(FailureCase{"MissingFolder", "missing/1.pnb", "No such file or directory"},
                      FailureCase{"TargetIsFolder", "folder", "Is a directory"},
                      FailureCase{"FolderBelowFile", "plain.txt/1.pnb", "Not a directory"},
                      FailureCase{"LinkLoop", "loop-a", "Too many levels of symbolic links"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what a replaced or new file looks like ----

class KeepsMode : public SheetFolderTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(KeepsMode, ReplacedFileKeepsItsPermissionBits) {
  const std::string path = At("7.pnb");
  WriteBytes(path, "old");
  ASSERT_EQ(chmod(path.c_str(), GetParam()), 0);

  WriteTextFile(path, "new");

  EXPECT_EQ(ModeOf(path), GetParam());
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(path), "new");
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"7.pnb"});
}

INSTANTIATE_TEST_SUITE_P(Modes, KeepsMode, ::testing::Values(0600, 0640, 0644, 0664, 0755, 0200),
                         OctalName);

struct UmaskCase {
  mode_t umask;
  mode_t outside;  // a new file outside the notes folder
};

void PrintTo(const UmaskCase& c, std::ostream* os) { *os << std::oct << c.umask; }

class NewFile : public SheetFolderTest, public ::testing::WithParamInterface<UmaskCase> {};

// Sheets are private whatever the umask; a file saved elsewhere is created as
// other programs create theirs.
TEST_P(NewFile, SheetsArePrivateOtherFilesFollowTheUmask) {
  const std::string sheet = At("8.pnb");
  const std::string outside = FreshFolder("outside").string() + "/saved.txt";
  const mode_t old = umask(GetParam().umask);
  WriteTextFile(sheet, "new");
  WriteTextFile(outside, "saved");
  umask(old);

  EXPECT_EQ(ModeOf(sheet), 0600u);
  EXPECT_EQ(ModeOf(outside), GetParam().outside);
  // A file the umask left unreadable: only root reads it as it is.
  ASSERT_EQ(chmod(outside.c_str(), 0600), 0);
  EXPECT_EQ(ReadBytes(sheet), "new");
  EXPECT_EQ(ReadBytes(outside), "saved");
}

INSTANTIATE_TEST_SUITE_P(Cases, NewFile,
                         ::testing::Values(UmaskCase{022, 0644}, UmaskCase{027, 0640},
                                           UmaskCase{077, 0600}, UmaskCase{002, 0664},
                                           UmaskCase{0777, 0000}),
                         [](const auto& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Umask%03o",
                                         static_cast<unsigned>(info.param.umask));
                           return std::string(name);
                         });

// ---- symbolic links are written through and stay links ----

struct LinkCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> links;  // name -> what it names
  std::optional<std::string> realFile;                     // present before the write
  std::string written;                                     // the file that must get the text
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class WriteThroughLink : public SheetFolderTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WriteThroughLink, WritesTheNamedFileAndKeepsTheLinks) {
  const LinkCase& c = GetParam();
  fs::create_directories(At("sub"));
  fs::create_directories(At("other"));
  auto expand = [&](std::string text) {
    if (text.rfind("{folder}", 0) == 0) text.replace(0, 8, folder_);
    return text;
  };
  for (const auto& [name, names] : c.links) fs::create_symlink(expand(names), At(name));
  if (c.realFile) WriteBytes(At(*c.realFile), "old");

  WriteTextFile(At(c.links.front().first), "through the link");

  EXPECT_EQ(ReadBytes(At(c.written)), "through the link");
  for (const auto& [name, names] : c.links) {
    ASSERT_TRUE(fs::is_symlink(At(name))) << name;
    EXPECT_EQ(fs::read_symlink(At(name)).string(), expand(names));
  }
  std::size_t entries = 0;
  for (const std::string& dir : {folder_, At("sub"), At("other")}) {
    for (const std::string& name : EntriesIn(dir)) {
      EXPECT_NE(name[0], '.') << "a temporary file was left behind: " << name;
      ++entries;
    }
  }
  EXPECT_EQ(entries, c.links.size() + 3);  // the links, the written file, sub and other
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WriteThroughLink,
    ::testing::Values(
        LinkCase{"Relative", {{"5.pnb", "real.txt"}}, "real.txt", "real.txt"},
        LinkCase{"Absolute", {{"5.pnb", "{folder}sub/real.txt"}}, "sub/real.txt", "sub/real.txt"},
        // The second link is relative to its own folder, not to the first link's.
        LinkCase{"ChainThroughSubfolder",
                 {{"5.pnb", "sub/hop"}, {"sub/hop", "../other/real.txt"}},
                 "other/real.txt",
                 "other/real.txt"},
        LinkCase{"DanglingLinkCreatesTheNamedFile",
                 {{"5.pnb", "other/made.txt"}},
                 std::nullopt,
                 "other/made.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- files that are not regular are never opened ----

// A FIFO without a reader would block the open for ever, and no signal could
// end the wait.
TEST_F(SheetFolderTest, FifoAndDeviceAreRefusedAtOnce) {
  const std::string fifo = At("3.pnb");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string reason = "Operation not supported";
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(FileErrorOf([&] { WriteTextFile(path, "text"); }), CannotCreate(path, reason));
    EXPECT_EQ(FileErrorOf([&] { ReadTextFile(path); }), "Cannot open file \"" + path + "\". " + reason);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"3.pnb"});
}

// ---- a write that stops short keeps the old text ----

struct ShortWriteCase {
  const char* name;
  std::optional<std::string> before;
};

void PrintTo(const ShortWriteCase& c, std::ostream* os) { *os << c.name; }

class ShortWrite : public SheetFolderTest, public ::testing::WithParamInterface<ShortWriteCase> {};

TEST_P(ShortWrite, FailsWithStreamWriteErrorAndLeavesNoTrace) {
  const std::string path = At("9.pnb");
  if (GetParam().before) WriteBytes(path, *GetParam().before);
  const std::set<std::string> before = EntriesIn(folder_);

  // A file size limit makes the kernel stop the write at 4096 bytes, as a full disk would.
  ChildOutcome child = RunInChild(
      [&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("<setrlimit failed>");
        return FileErrorOf([&] { WriteTextFile(path, std::string(64 * 1024, 'x')); });
      },
      false);

  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.text, "Stream write error");
  EXPECT_EQ(EntriesIn(folder_), before);
  if (GetParam().before) {
    EXPECT_EQ(ReadBytes(path), *GetParam().before);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortWrite,
                         ::testing::Values(ShortWriteCase{"OverExistingFile", "old text\r\n"},
                                           ShortWriteCase{"NewFile", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a folder the user may not add files to ----

struct LockedFolderCase {
  const char* name;
  std::optional<mode_t> target;  // the file's mode, nullopt when there is none
  bool rescueFolder;             // whether a folder takes the old text's rescue copy
  long sizeLimit;                // RLIMIT_FSIZE in the child, 0 for none
  std::string error;             // "" when the write succeeds; "<rescue>" stands for the copy's path
  std::string after;             // what the file then holds
};

void PrintTo(const LockedFolderCase& c, std::ostream* os) { *os << c.name; }

// Runs as an ordinary user (root ignores the folder's missing write bit).
class LockedFolder : public ::testing::TestWithParam<LockedFolderCase> {
 protected:
  void SetUp() override {
    // The private root is 0700; an ordinary user needs to pass through it.
    ASSERT_EQ(chmod(PrivateHome::Root().c_str(), 0711), 0);
    folder_ = FreshFolder("locked").string() + "/";
    // The notes folder's parent, the ordinary user's own; else no folder of
    // the rescue list takes a file of that user.
    state_ = FreshFolder("ordinary-state").string();
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
      ASSERT_EQ(chown(state_.c_str(), 65534, 65534), 0);
    }
  }
  void TearDown() override { chmod(PrivateHome::Root().c_str(), 0700); }
  std::string folder_;
  std::string state_;
};

// The user's file in a folder that takes no new file is written in place,
// its old text kept in a rescue file beside the notes until the new one is
// on the disk: never emptied by a crash, never without its text.
TEST_P(LockedFolder, OverwritesInPlaceOnlyAWritableFileWhoseTextItKeepsFirst) {
  const LockedFolderCase& c = GetParam();
  const std::string path = folder_ + "10.txt";
  const std::string notes = state_ + "/pindoble/";
  ino_t inode = 0;
  if (c.target) {
    WriteBytes(path, "old text");
    if (geteuid() == 0) {
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), *c.target), 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    inode = st.st_ino;
  }
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);

  ChildOutcome child = RunInChild(
      [&] {
        // Nowhere else to keep a copy: no folder a rescue file could go to
        // takes a file, whoever runs the test.
        setenv("XDG_STATE_HOME", c.rescueFolder ? state_.c_str() : "/proc", 1);
        if (!c.rescueFolder) {
          setenv("HOME", "/proc", 1);
          setenv("TMPDIR", "/proc", 1);
        }
        unsetenv("XDG_RUNTIME_DIR");
        if (c.sizeLimit > 0) {
          signal(SIGXFSZ, SIG_IGN);
          const rlimit limit{static_cast<rlim_t>(c.sizeLimit), static_cast<rlim_t>(c.sizeLimit)};
          setrlimit(RLIMIT_FSIZE, &limit);
        }
        return FileErrorOf([&] { WriteTextFile(path, "new text, longer"); });
      },
      true);
  chmod(folder_.c_str(), 0755);

  if (child.text == kNoOrdinaryUser) GTEST_SKIP() << "cannot switch to an ordinary user here";
  ASSERT_TRUE(child.finished);
  std::vector<std::string> rescues;
  if (std::filesystem::exists(notes))
    for (const std::string& name : EntriesIn(notes)) rescues.push_back(notes + name);
  if (c.error.empty()) {
    EXPECT_EQ(child.text, "<no EFileError>");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode) << "the file must be written in place";
    EXPECT_EQ(ModeOf(path), *c.target);
    EXPECT_EQ(rescues, std::vector<std::string>{}) << "the copy goes once the new text is written";
  } else if (c.error.find("<rescue>") != std::string::npos) {
    ASSERT_EQ(rescues.size(), 1u);
    EXPECT_EQ(ReadBytes(rescues[0]), "old text");
    std::string expected = c.error;
    expected.replace(expected.find("<rescue>"), 8, rescues[0]);
    EXPECT_EQ(child.text, expected);
  } else {
    EXPECT_EQ(child.text, CannotCreate(path, c.error));
    EXPECT_EQ(rescues, std::vector<std::string>{});
  }
  if (c.target) {
    EXPECT_EQ(ReadBytes(path), c.after);
  }
  EXPECT_EQ(EntriesIn(folder_).size(), c.target ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LockedFolder,
    ::testing::Values(
        LockedFolderCase{"WritableFile", 0644, true, 0, "", "new text, longer"},
        LockedFolderCase{"WritableFileNowhereToKeepItsText", 0644, false, 0, "Permission denied", "old text"},
        LockedFolderCase{"WriteCutShort", 0644, true, 10, "Stream write error. The text it held before is kept in \"<rescue>\".",
                         "new text, "},
        LockedFolderCase{"ReadOnlyFile", 0444, true, 0, "Permission denied", "old text"},
        LockedFolderCase{"NoFile", std::nullopt, true, 0, "Permission denied", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// In a notes folder that takes no new file, a store must not overwrite the
// sheet in place: a kill in the middle would leave it empty. It fails, and
// the caller keeps the text.
TEST_F(SheetFolderTest, AStoreInANotesFolderThatTakesNoFileFailsAndKeepsTheSheet) {
  if (geteuid() != 0) GTEST_SKIP() << "plays another user as root only";
  const std::string path = SheetPath(10);
  WriteBytes(path, "old text");
  for (const fs::path& p : {PrivateHome::Root(), stateHome_}) ASSERT_EQ(chmod(p.c_str(), 0711), 0);
  for (const std::string& p : {folder_, path}) ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0500), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  ChildOutcome child = RunInChild([&] { return FileErrorOf([&] { WriteTextFile(path, "new text"); }); }, true);
  chmod(folder_.c_str(), 0700);
  chmod(PrivateHome::Root().c_str(), 0700);

  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.text, CannotCreate(path, "Permission denied"));
  EXPECT_EQ(ReadBytes(path), "old text");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "the sheet was written";
}

// ---- reading failures ----

struct ReadFailureCase {
  const char* name;
  const char* path;
  std::string reason;
};

void PrintTo(const ReadFailureCase& c, std::ostream* os) { *os << c.name; }

class ReadFailure : public SheetFolderTest, public ::testing::WithParamInterface<ReadFailureCase> {};

TEST_P(ReadFailure, GivesTheCannotOpenText) {
  fs::create_directories(At("folder"));
  WriteBytes(At("plain.txt"), "plain");
  const std::string path = At(GetParam().path);
  EXPECT_EQ(FileErrorOf([&] { ReadTextFile(path); }),
            "Cannot open file \"" + path + "\". " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFailure,
    ::testing::Values(ReadFailureCase{"Missing", "11.pnb", "No such file or directory"},
                      ReadFailureCase{"Folder", "folder", "Is a directory"},
                      ReadFailureCase{"BelowFile", "plain.txt/11.pnb", "Not a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetFolderTest, ReadWithoutPermissionGivesTheCannotOpenText) {
  ASSERT_EQ(chmod(PrivateHome::Root().c_str(), 0711), 0);
  ASSERT_EQ(chmod(stateHome_.c_str(), 0711), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0711), 0);
  const std::string path = At("12.pnb");
  WriteBytes(path, "secret");
  // No read bit for anyone; root would read it anyway, so the child drops root.
  ASSERT_EQ(chmod(path.c_str(), 0000), 0);

  ChildOutcome child = RunInChild([&] { return FileErrorOf([&] { ReadTextFile(path); }); }, true);
  chmod(PrivateHome::Root().c_str(), 0700);

  if (child.text == kNoOrdinaryUser) GTEST_SKIP() << "cannot switch to an ordinary user here";
  ASSERT_TRUE(child.finished);
  EXPECT_EQ(child.text, "Cannot open file \"" + path + "\". Permission denied");
}

}  // namespace
}  // namespace sheets_test
