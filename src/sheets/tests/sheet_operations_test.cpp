// Testing, deleting, renaming and purging sheet files by number.
#include <cstdint>
#include <vector>

#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

// ---- SheetFileExists and DeleteSheetFile on what may stand at a sheet path ----

enum class Thing { Nothing, File, EmptyFile, Folder, LinkToFile, DanglingLink };

// One row of the table: what stands at the path, and what the two calls make of it. The flags are
// separate because they don't mirror each other: a folder counts as no sheet yet outlives the
// delete, while a dangling link counts as no sheet and is removed all the same.
struct ExistsCase {
  const char* name;
  Thing thing;
  bool exists;              // what SheetFileExists says
  bool remainsAfterDelete;  // whether anything is left at the path after DeleteSheetFile
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// struct's raw bytes.
void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.name; }

class AtSheetPath : public SheetFolderTest, public ::testing::WithParamInterface<ExistsCase> {
 protected:
  // Expects the path to be free. The folder gets a child so that a plain, non-recursive remove
  // can't take it. Both link targets are relative, so they resolve against the folder that holds
  // the link.
  void Place(Thing thing, const std::string& path) {
    switch (thing) {
      case Thing::Nothing: break;
      case Thing::File: WriteBytes(path, "text"); break;
      case Thing::EmptyFile: WriteBytes(path, ""); break;
      case Thing::Folder: fs::create_directories(path + "/inner"); break;
      case Thing::LinkToFile:
        WriteBytes(At("elsewhere.txt"), "text");
        fs::create_symlink("elsewhere.txt", path);
        break;
      case Thing::DanglingLink: fs::create_symlink("missing.txt", path); break;
    }
  }
};

TEST_P(AtSheetPath, ExistsAndDelete) {
  const ExistsCase& c = GetParam();
  const std::string path = SheetPath(4);
  Place(c.thing, path);

  EXPECT_EQ(SheetFileExists(4), c.exists);
  // Runs for the rows with nothing to delete as well: an absent file or a folder must not raise an
  // exception.
  EXPECT_NO_THROW(DeleteSheetFile(4));
  // symlink_status looks at the link itself; fs::exists would follow it and report a dangling link
  // left behind as gone.
  EXPECT_EQ(fs::symlink_status(path).type() != fs::file_type::not_found, c.remainsAfterDelete);
  // The delete must take the link and leave the file it points to.
  if (c.thing == Thing::LinkToFile) {
    EXPECT_EQ(ReadBytes(At("elsewhere.txt")), "text");
  }
}

// The last argument turns the row's name into part of the test's name, so names must be unique and
// hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtSheetPath,
    ::testing::Values(ExistsCase{"Nothing", Thing::Nothing, false, false},
                      ExistsCase{"File", Thing::File, true, false},
                      ExistsCase{"EmptyFile", Thing::EmptyFile, true, false},
                      ExistsCase{"FolderIsNoSheetFile", Thing::Folder, false, true},
                      ExistsCase{"LinkToFile", Thing::LinkToFile, true, false},
                      ExistsCase{"DanglingLink", Thing::DanglingLink, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- RenameSheetFile never replaces ----

struct RenameCase {
  const char* name;
  // In these optional fields nullopt means nothing at the path, while "" means an empty file that
  // is there.
  std::optional<std::string> from;  // content of sheet 3 before
  std::optional<std::string> to;    // content of sheet 2 before; "<folder>" for a folder
  bool renamed;
  std::optional<std::string> fromAfter;
  std::optional<std::string> toAfter;
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

// Tells the states of a path apart in the notation of RenameCase. The folder check comes first,
// since a folder also exists but has no bytes to read.
std::optional<std::string> ContentAt(const std::string& path) {
  if (fs::is_directory(path)) return "<folder>";
  if (!fs::exists(path)) return std::nullopt;
  return ReadBytes(path);
}

class Rename : public SheetFolderTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, MovesOnlyOntoAFreeName) {
  const RenameCase& c = GetParam();
  if (c.from) WriteBytes(SheetPath(3), *c.from);
  // An empty optional compares unequal to the marker, so no check is needed before this. The
  // marker must be tested first, or it would be written out as a file's text.
  if (c.to == "<folder>")
    fs::create_directory(SheetPath(2));
  else if (c.to)
    WriteBytes(SheetPath(2), *c.to);

  // The result alone is not enough: a refused rename must also leave both paths as they were. An
  // empty file at the target still counts as taken.
  EXPECT_EQ(RenameSheetFile(3, 2), c.renamed);
  EXPECT_EQ(ContentAt(SheetPath(3)), c.fromAfter);
  EXPECT_EQ(ContentAt(SheetPath(2)), c.toAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    ::testing::Values(
        RenameCase{"ToFreeName", "three", std::nullopt, true, std::nullopt, "three"},
        RenameCase{"OntoExistingFile", "three", "two", false, "three", "two"},
        RenameCase{"OntoEmptyFile", "three", "", false, "three", ""},
        RenameCase{"OntoFolder", "three", "<folder>", false, "three", "<folder>"},
        RenameCase{"MissingSource", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt},
        RenameCase{"MissingSourceExistingTarget", std::nullopt, "two", false, std::nullopt, "two"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetFolderTest, RenameSucceedsOnceTheTargetIsGone) {
  WriteBytes(SheetPath(3), "three");
  WriteBytes(SheetPath(2), "two");
  ASSERT_FALSE(RenameSheetFile(3, 2));

  DeleteSheetFile(2);

  EXPECT_TRUE(RenameSheetFile(3, 2));
  EXPECT_FALSE(SheetFileExists(3));
  EXPECT_EQ(ReadBytes(SheetPath(2)), "three");
  // Listing the whole folder also catches a leftover under another name.
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"2.pnb"});
}

// ---- PurgeSheetFiles ----

// Every numbered sheet goes, into the trash when it holds text: Keep off at
// exit must not lose notes for good.
TEST_F(SheetFolderTest, PurgeTrashesEveryNumberedSheetAndNothingElse) {
  const fs::path trash = FreshFolder("data") / "Trash";
  // Must be set before the purge, so that the trashed sheets land in this test's own folder.
  ScopedEnv data("XDG_DATA_HOME", trash.parent_path().string());
  // Writes 1000 - 100 - 1 = 899 sheets: the gap and number 5 are left out.
  for (int i = 0; i <= 999; ++i) {
    if (i >= 100 && i < 200) continue;  // a gap: missing files must not stop the loop
    if (i == 5) continue;
    WriteBytes(SheetPath(i), "sheet " + std::to_string(i));
  }
  // Not movable: a folder, and this one is not even empty.
  fs::create_directories(SheetPath(5) + "/kept");
  // Sheets 6 and 7 overwrite what the loop wrote. They are the two that go without a trip to the
  // trash, which leaves 899 - 2 = 897 from the loop.
  WriteBytes(SheetPath(6), "");
  WriteBytes(SheetPath(7), "the help text");
  // One past the loop's range: a number of four digits is purged too, while the negative one below
  // stays.
  WriteBytes(SheetPath(1000), "1000");
  WriteBytes(SheetPath(-1), "-1");
  WriteBytes(At("notes.txt"), "not a sheet");
  WriteBytes(At("0.pnb.bak"), "not a sheet either");

  PurgeSheetFiles("the help text");

  EXPECT_EQ(EntriesIn(folder_), (std::set<std::string>{"5.pnb", "-1.pnb", "notes.txt", "0.pnb.bak"}));
  EXPECT_TRUE(fs::is_directory(SheetPath(5) + "/kept"));
  EXPECT_EQ(ReadBytes(SheetPath(-1)), "-1");
  // 897 sheets with text and 1000.pnb; the empty one and the help text just went.
  EXPECT_EQ(EntriesIn((trash / "files").string()).size(), 898u);
  // The trash keeps one info record beside each trashed file, so the two counts must agree.
  EXPECT_EQ(EntriesIn((trash / "info").string()).size(), 898u);
  EXPECT_EQ(ReadBytes(trash / "files" / "999.pnb"), "sheet 999");
  EXPECT_EQ(ReadBytes(trash / "files" / "1000.pnb"), "1000");
  EXPECT_FALSE(fs::exists(trash / "files" / "6.pnb"));
  EXPECT_FALSE(fs::exists(trash / "files" / "7.pnb"));
}

// ---- CloseSheetNumberGaps ----

struct GapCase {
  const char* name;
  // In ascending order without repeats, because the test expects files[i] to end up as sheet i.
  std::vector<std::int32_t> files;
  // shown is a sheet number before the call, shownAfter the number that same sheet has afterwards;
  // tabs is the expected return value, the count of sheets.
  std::int32_t shown, shownAfter, tabs;
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class SheetNumberGaps : public SheetFolderTest, public ::testing::WithParamInterface<GapCase> {};

// The files after a gap move down, in order, each keeping its text; names
// that are no sheet number stay as they are.
TEST_P(SheetNumberGaps, MovesLaterSheetsDownKeepingTheirOrder) {
  const GapCase& c = GetParam();
  for (const std::int32_t n : c.files) WriteBytes(SheetPath(n), "text of " + std::to_string(n));
  // Near misses for a number parser: a leading zero, a sign, a further suffix, letters, an
  // exponent, and a value beyond 32 bits.
  const std::set<std::string> strangers{"01.pnb", "-1.pnb", "2.pnb.bak", "x.pnb", "1e3.pnb", "99999999999.pnb"};
  for (const std::string& name : strangers) WriteBytes(At(name), name);

  // A copy, because the call updates its argument in place and the row is const.
  std::int32_t shown = c.shown;
  EXPECT_EQ(CloseSheetNumberGaps(shown), c.tabs);
  EXPECT_EQ(shown, c.shownAfter);
  std::set<std::string> expected = strangers;
  for (std::size_t i = 0; i < c.files.size(); ++i) {
    expected.insert(std::to_string(i) + ".pnb");
    // The text carries the old number, so a swap shows: with files 0, 1, 3, 4, sheet 2 must read
    // "text of 3" and sheet 3 "text of 4".
    EXPECT_EQ(ReadBytes(SheetPath(static_cast<std::int32_t>(i))), "text of " + std::to_string(c.files[i]));
  }
  EXPECT_EQ(EntriesIn(folder_), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SheetNumberGaps,
                         ::testing::Values(GapCase{"NoSheets", {}, 0, 0, 0},
                                           GapCase{"NoGap", {0, 1, 2}, 1, 1, 3},
                                           GapCase{"GapShownFollowsItsFile", {0, 1, 3, 4}, 3, 2, 4},
                                           GapCase{"GapShownBeforeIt", {0, 1, 3, 4}, 1, 1, 4},
                                           GapCase{"NoSheetZero", {2, 7}, 7, 1, 2},
                                           GapCase{"FarBeyond", {0, 5000}, 5000, 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetFolderTest, AFolderWithASheetNameIsNoSheet) {
  WriteBytes(SheetPath(0), "zero");
  fs::create_directories(SheetPath(1));
  WriteBytes(SheetPath(2), "two");
  // Compares vectors, so the ascending order is checked along with the missing 1.
  EXPECT_EQ(NumberedSheetFiles(), (std::vector<std::int32_t>{0, 2}));
}

}  // namespace
}  // namespace sheets_test
