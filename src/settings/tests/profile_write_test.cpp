/*
 * Checks what a write does to the bytes of a settings file and to the file system around it. A
 * table of before and after texts fixes the editing rules: where a key or section is placed, what
 * is kept of the old line, and which line breaks are added. Most checks call
 * WritePrivateProfileString and compare the whole file, and several also read the value back with
 * GetPrivateProfileString, so reader and writer must agree on names, blanks and quotes. Later
 * tests cover new folders, replacement by rename, refused writes and repeated writes of the same
 * value.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "profile.h"
#include "settings_test_support.h"

using namespace std::string_literals;

namespace {

struct WriteCase {
  std::string name;
  std::optional<std::string> before;  // nullopt: no file yet
  std::string key;
  std::string value;
  std::string after;     // the whole file, byte for byte
  // Can differ from value, because reading trims and unquotes: " \"x\" " is stored as given but
  // reads back as x.
  std::string readBack;  // what a read of the key then gives
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

// Breaks already in the file are kept and added ones are CR LF, so "[pindoble]\na=1" plus c=3
// becomes "[pindoble]\na=1\r\nc=3\r\n". An unfinished last line gets its break only when the write
// changes it or adds something after it: writing a leaves "b=2" at the end of the file without
// one.
const std::vector<WriteCase> kWriteCases = {
    // An existing key: only its value bytes change.
    {"ExistingKeyValueReplaced", "[pindoble]\r\na=1\r\nb=2\r\n", "a", "42", "[pindoble]\r\na=42\r\nb=2\r\n", "42"},
    {"ExistingKeyKeepsSpellingAndBlanks", "[PinDoble]\r\n  FontName \t=  Arial \t\r\n", "fontname", "Courier New",
     "[PinDoble]\r\n  FontName \t=  Courier New \t\r\n", "Courier New"},
    {"ExistingKeyKeepsLoneLf", "[pindoble]\na=1\n[other]\na=9\n", "a", "2", "[pindoble]\na=2\n[other]\na=9\n", "2"},
    {"ExistingKeyKeepsLoneCr", "[pindoble]\ra=1\rb=2", "a", "2", "[pindoble]\ra=2\rb=2", "2"},
    {"ExistingKeyOnLastLineGetsABreak", "[pindoble]\r\na=1", "a", "22", "[pindoble]\r\na=22\r\n", "22"},
    {"ExistingQuotedValueReplacedWhole", "[pindoble]\r\na = \"old\" \r\n", "a", "new", "[pindoble]\r\na = new \r\n", "new"},
    {"ExistingEmptyValueFilled", "[pindoble]\r\na=\r\n", "a", "1", "[pindoble]\r\na=1\r\n", "1"},
    {"ExistingBlankValueFilled", "[pindoble]\r\na =  \r\n", "a", "1", "[pindoble]\r\na =  1\r\n", "1"},
    {"ExistingValueEmptied", "[pindoble]\r\na=1\r\n", "a", "", "[pindoble]\r\na=\r\n", ""},
    {"LongValueReplacedWhole", "[pindoble]\r\na=" + std::string(5000, 'x') + "\r\nb=2\r\n", "a", "1",
     "[pindoble]\r\na=1\r\nb=2\r\n", "1"},
    // A key line that differs only in case is the same key: the first one is
    // written and keeps its spelling; a later one stays.
    {"CaseVariantIsSameKey", "[pindoble]\r\nFONTSIZE=7\r\nfontsize=8\r\n", "fontsize", "9",
     "[pindoble]\r\nFONTSIZE=9\r\nfontsize=8\r\n", "9"},
    {"KeyInLaterSectionOfNameUntouched", "[pindoble]\r\nb=1\r\n[pindoble]\r\na=1\r\n", "a", "2",
     "[pindoble]\r\nb=1\r\na=2\r\n[pindoble]\r\na=1\r\n", "2"},
    // A new key: after the section's last key line, or after its header.
    {"NewKeyAfterLastKeyLine", "[pindoble]\r\na=1\r\nb=2\r\n[other]\r\nc=9\r\n", "c", "3",
     "[pindoble]\r\na=1\r\nb=2\r\nc=3\r\n[other]\r\nc=9\r\n", "3"},
    {"NewKeyBeforeTrailingCommentsAndBlanks", "[pindoble]\r\na=1\r\n; note\r\n\r\n  \r\n[other]\r\n", "c", "3",
     "[pindoble]\r\na=1\r\nc=3\r\n; note\r\n\r\n  \r\n[other]\r\n", "3"},
    {"NewKeyAfterLastKeyNotAfterJunkLine", "[pindoble]\r\na=1\r\njunk\r\n", "c", "3",
     "[pindoble]\r\na=1\r\nc=3\r\njunk\r\n", "3"},
    {"NewKeyAfterHeaderOfEmptySection", "[pindoble]\r\n\r\n; note\r\n[other]\r\nc=9\r\n", "c", "3",
     "[pindoble]\r\nc=3\r\n\r\n; note\r\n[other]\r\nc=9\r\n", "3"},
    {"NewKeyAfterHeaderAtEndWithoutBreak", "[other]\r\n[pindoble]", "c", "3", "[other]\r\n[pindoble]\r\nc=3\r\n", "3"},
    {"NewKeyAfterLastLineWithoutBreak", "[pindoble]\na=1", "c", "3", "[pindoble]\na=1\r\nc=3\r\n", "3"},
    {"NewKeyAfterLoneCrLine", "[pindoble]\ra=1\r", "c", "3", "[pindoble]\ra=1\rc=3\r\n", "3"},
    {"CommentedKeyIsNoKey", "[pindoble]\r\n;c=1\r\n", "c", "3", "[pindoble]\r\nc=3\r\n;c=1\r\n", "3"},
    {"KeyBeforeFirstHeaderIsNotOurs", "c=1\r\n[pindoble]\r\n", "c", "3", "c=1\r\n[pindoble]\r\nc=3\r\n", "3"},
    // A key given with blanks at its ends is the key without them.
    {"GivenKeyMatchesWithoutItsBlanks", "[pindoble]\r\n a =1\r\n", "\ta\v", "2", "[pindoble]\r\n a =2\r\n", "2"},
    {"GivenKeyWrittenWithoutItsBlanks", "[pindoble]\r\n", " c\t", "3", "[pindoble]\r\nc=3\r\n", "3"},
    {"HeaderWithBlanksAndCase", "  [ PINDOBLE ]  \r\n", "c", "3", "  [ PINDOBLE ]  \r\nc=3\r\n", "3"},
    // A new section goes at the end of the file.
    {"NewSectionInNewFile", std::nullopt, "c", "3", "[pindoble]\r\nc=3\r\n", "3"},
    {"NewSectionInEmptyFile", "", "c", "3", "[pindoble]\r\nc=3\r\n", "3"},
    {"NewSectionAfterFinalBreak", "[other]\r\nc=9\r\n", "c", "3", "[other]\r\nc=9\r\n[pindoble]\r\nc=3\r\n", "3"},
    {"NewSectionAfterFinalLf", "[other]\nc=9\n", "c", "3", "[other]\nc=9\n[pindoble]\r\nc=3\r\n", "3"},
    {"NewSectionWithoutFinalBreak", "[other]\nc=9", "c", "3", "[other]\nc=9\r\n[pindoble]\r\nc=3\r\n", "3"},
    {"NewSectionAfterBinaryJunk", "\0\xFF\x01=junk"s, "c", "3", "\0\xFF\x01=junk\r\n[pindoble]\r\nc=3\r\n"s, "3"},
    {"NewSectionAfterByteOrderMarkOnly", "\xEF\xBB\xBF", "c", "3", "\xEF\xBB\xBF[pindoble]\r\nc=3\r\n", "3"},
    {"HeaderWithoutCloseOpensSection", "[pindoble \r\na=1\r\n[other]\r\n", "c", "3",
     "[pindoble \r\na=1\r\nc=3\r\n[other]\r\n", "3"},
    // The value is written as given.
    {"ValueWrittenAsGiven", "[pindoble]\r\n", "c", " \"x\" ", "[pindoble]\r\nc= \"x\" \r\n", "x"},
    {"EmptyValueWritten", "[pindoble]\r\n", "c", "", "[pindoble]\r\nc=\r\n", ""},
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyItsOwnBytes) {
  const WriteCase& c = GetParam();
  const std::filesystem::path path = FreshFolder() / "control.ini";
  if (c.before) WriteBytes(path, *c.before);
  // An ASSERT, since comparing bytes after a refused write would only add confusing failures.
  ASSERT_TRUE(WritePrivateProfileString("pindoble", c.key, c.value, path));
  EXPECT_EQ(ReadBytes(path), c.after);
  // Reading with the same key catches a line that looks right in the file but that the reader
  // would not find.
  EXPECT_EQ(GetPrivateProfileString("pindoble", c.key, "dflt", path), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileWrite, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return info.param.name; });

// The surrounding text mixes LF, CR and CR LF, holds bytes outside ASCII and ends without a break,
// so any tidying of foreign lines would show. The new height line must land after width and before
// "[Mail]".
TEST(ProfileWriteFile, OtherProgramsSectionsStayByteForByte) {
  const std::string head = "; shared file\r\n[fonts]\nArial=arial.ttf\r\n\r\n";
  const std::string tail = "[Mail]\r\nMAPI=1\r\n  odd line\x01\xFE\r\n[mci]\rcdaudio=mcicda.drv";
  const std::filesystem::path path = FreshFolder() / "control.ini";
  WriteBytes(path, head + "[pindoble]\r\nwidth=320\r\n" + tail);
  ASSERT_TRUE(WritePrivateProfileString("pindoble", "width", "400", path));
  ASSERT_TRUE(WritePrivateProfileString("pindoble", "height", "200", path));
  EXPECT_EQ(ReadBytes(path), head + "[pindoble]\r\nwidth=400\r\nheight=200\r\n" + tail);
}

// Names in the file are read without the blanks at their ends, so a given
// name must be too: else its section or key is added again at each write and
// never read back.
TEST(ProfileWriteFile, SectionGivenWithBlanksIsWrittenWithoutThem) {
  const std::filesystem::path path = FreshFolder() / "control.ini";
  // The second round has to find the section and key written by the first. If the blanks were kept
  // in the comparison, the file would hold two headers after it.
  for (const char* value : {"1", "2"}) {
    ASSERT_TRUE(WritePrivateProfileString(" pindoble\t", "a", value, path));
    EXPECT_EQ(ReadBytes(path), "[pindoble]\r\na="s + value + "\r\n");
    EXPECT_EQ(GetPrivateProfileString("\vpindoble ", "a", "dflt", path), value);
  }
}

// A new key goes after the section's last key line, which keeps the order of adding. "TWO" then
// matches the existing "two", whose place and spelling stay.
TEST(ProfileWriteFile, KeysAddedOneByOneKeepTheirOrder) {
  const std::filesystem::path path = FreshFolder() / "control.ini";
  for (const char* key : {"one", "two", "three"}) ASSERT_TRUE(WritePrivateProfileString("pindoble", key, key, path));
  ASSERT_TRUE(WritePrivateProfileString("pindoble", "TWO", "2", path));
  EXPECT_EQ(ReadBytes(path), "[pindoble]\r\none=one\r\ntwo=2\r\nthree=three\r\n");
}

TEST(ProfileWriteFile, MissingFoldersAreCreatedPrivate) {
  // Two levels are missing below this folder, and both must be created with mode 0700, not just
  // the last one.
  const std::filesystem::path root = FreshFolder();
  const std::filesystem::path path = root / "config" / "pindoble" / "control.ini";
  ASSERT_TRUE(WritePrivateProfileString("pindoble", "a", "1", path));
  EXPECT_EQ(ReadBytes(path), "[pindoble]\r\na=1\r\n");
  for (const auto& folder : {root / "config", root / "config" / "pindoble"}) {
    struct stat st {};
    ASSERT_EQ(stat(folder.c_str(), &st), 0) << folder;
    EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
  }
}

// The new text takes the file's place by a rename, so a reader holding the
// old file (here a second link to it) never sees a half-written one.
TEST(ProfileWriteFile, WriteReplacesTheFileInsteadOfRewritingIt) {
  const std::filesystem::path folder = FreshFolder();
  WriteBytes(folder / "control.ini", "[pindoble]\r\na=1\r\n");
  // Both names now share one inode. Rewriting in place would change old.ini as well, while a
  // rename leaves it with the old inode and the old text.
  ASSERT_EQ(link((folder / "control.ini").c_str(), (folder / "old.ini").c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("pindoble", "a", "2", folder / "control.ini"));
  EXPECT_EQ(ReadBytes(folder / "control.ini"), "[pindoble]\r\na=2\r\n");
  EXPECT_EQ(ReadBytes(folder / "old.ini"), "[pindoble]\r\na=1\r\n");
  // The two entries are control.ini and old.ini; a temporary file left in the folder would make it
  // three.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2) << "no temporary left";
}

struct UnwritableCase {
  std::string name;
  // Prepares the folder and returns the path to write.
  std::function<std::filesystem::path(const std::filesystem::path&)> prepare;
};

void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

// Also serves as the content of the regular file that stands in a folder's place, so one text is
// enough for both comparisons after a refused write.
const std::string kOldText = "[pindoble]\r\na=1\r\n";

const std::vector<UnwritableCase> kUnwritableCases = {
    {"FolderIsARegularFile",
     [](const std::filesystem::path& dir) {
       WriteBytes(dir / "config", kOldText);
       return dir / "config" / "control.ini";
     }},
    {"FolderBelowARegularFile",
     [](const std::filesystem::path& dir) {
       WriteBytes(dir / "config", kOldText);
       return dir / "config" / "pindoble" / "control.ini";
     }},
    {"FileIsAFolder",
     [](const std::filesystem::path& dir) {
       std::filesystem::create_directory(dir / "control.ini");
       return dir / "control.ini";
     }},
    {"FileIsAFifo",
     [](const std::filesystem::path& dir) {
       // An EXPECT because the ASSERT macros return without a value and so cannot be used in a
       // lambda that returns a path.
       EXPECT_EQ(mkfifo((dir / "control.ini").c_str(), 0600), 0);
       return dir / "control.ini";
     }},
    // No write bit at all counts as read-only for everyone, root included.
    {"FileIsReadOnly",
     [](const std::filesystem::path& dir) {
       WriteBytes(dir / "control.ini", kOldText);
       // Replaces the whole mode, leaving 0400. Root could still write such a file, so the refusal
       // must come from looking at the mode bits and not from a failed open.
       std::filesystem::permissions(dir / "control.ini", std::filesystem::perms::owner_read);
       return dir / "control.ini";
     }},
};

class ProfileWriteFails : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(ProfileWriteFails, ReturnsFalseAndChangesNothing) {
  const std::filesystem::path dir = FreshFolder();
  const std::filesystem::path path = GetParam().prepare(dir);
  // For the FIFO case the call also has to return at all: a plain open for writing would wait for
  // a reader that never comes.
  EXPECT_FALSE(WritePrivateProfileString("pindoble", "a", "2", path));
  // True just for the two cases where "config" is a file; it must not have been replaced by a
  // folder.
  if (std::filesystem::is_regular_file(dir / "config")) {
    EXPECT_EQ(ReadBytes(dir / "config"), kOldText);
  }
  // True just for the read-only case. For a path below a regular file, is_regular_file reports
  // false instead of throwing.
  if (std::filesystem::is_regular_file(path)) {
    EXPECT_EQ(ReadBytes(path), kOldText);
  }
  // A refused write must not leave a newly made folder behind either.
  EXPECT_FALSE(std::filesystem::exists(dir / "config" / "pindoble"));
}

INSTANTIATE_TEST_SUITE_P(Rows, ProfileWriteFails, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace

namespace {

TEST(ProfileWriteFile, ValueWithALineBreakIsRefusedAndChangesNothing) {
  const std::filesystem::path dir = FreshFolder();
  WriteBytes(dir / "control.ini", kOldText);
  // Written as it stands, the first value would end the indir line early and add a section
  // "[other]" with a key of its own. A lone LF or CR counts as a line break for the reader, so
  // each is refused as well.
  for (const char* value : {"/home/x\r\n[other]\r\nkey=1", "a\nb", "a\rb"}) {
    EXPECT_FALSE(WritePrivateProfileString("pindoble", "indir", value, dir / "control.ini")) << value;
    EXPECT_EQ(ReadBytes(dir / "control.ini"), kOldText);
  }
}

}  // namespace

namespace {

// Blanks around a value are not part of it when read; a value that brings its
// own must not pile up on the line's with every rewrite.
TEST(ProfileWriteFile, RewritingAValueWithBlanksAtItsEndsAddsNone) {
  struct Row {
    std::string before;
    std::string value;
    std::string after;
  };
  // On a side where the value brings blanks, they replace the line's own: "indir =  old" with "
  // new" keeps two blanks, not four. On a side where it brings none, the line's blanks stay, as in
  // the last row.
  const std::vector<Row> rows = {
      {"indir=/tmp/folder\r\n", "/tmp/folder ", "indir=/tmp/folder \r\n"},
      {"indir=/tmp/folder   \r\n", "/tmp/folder ", "indir=/tmp/folder \r\n"},
      {"indir= x \t\r\n", " y ", "indir= y \r\n"},
      {"indir =  old\r\n", "  new", "indir =  new\r\n"},
      {"indir=old", "new\t", "indir=new\t\r\n"},
      {"  indir =  old  \r\n", "new", "  indir =  new  \r\n"},  // the line's own layout stays
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.before + "|" + row.value);
    const std::filesystem::path path = FreshFolder() / "control.ini";
    WriteBytes(path, "[pindoble]\r\n" + row.before);
    // The result must be the same after each of the three writes; blanks that piled up would show
    // from the second one on.
    for (int round = 1; round <= 3; ++round) {
      ASSERT_TRUE(WritePrivateProfileString("pindoble", "indir", row.value, path));
      EXPECT_EQ(ReadBytes(path), "[pindoble]\r\n" + row.after) << "after write " << round;
    }
  }
}

}  // namespace
