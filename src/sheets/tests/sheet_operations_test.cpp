// Testing, deleting, renaming and purging sheet files by number.
#include <cstdint>

#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

// ---- SheetFileExists and DeleteSheetFile on what may stand at a sheet path ----

enum class Thing { Nothing, File, EmptyFile, Folder, LinkToFile, DanglingLink };

struct ExistsCase {
  const char* name;
  Thing thing;
  bool exists;              // what SheetFileExists says
  bool remainsAfterDelete;  // whether anything is left at the path after DeleteSheetFile
};

void PrintTo(const ExistsCase& c, std::ostream* os) { *os << c.name; }

class AtSheetPath : public SheetFolderTest, public ::testing::WithParamInterface<ExistsCase> {
 protected:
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
  EXPECT_NO_THROW(DeleteSheetFile(4));
  EXPECT_EQ(fs::symlink_status(path).type() != fs::file_type::not_found, c.remainsAfterDelete);
  if (c.thing == Thing::LinkToFile) {
    EXPECT_EQ(ReadBytes(At("elsewhere.txt")), "text");
  }
}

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
  std::optional<std::string> from;  // content of sheet 3 before
  std::optional<std::string> to;    // content of sheet 2 before; "<folder>" for a folder
  bool renamed;
  std::optional<std::string> fromAfter;
  std::optional<std::string> toAfter;
};

void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

std::optional<std::string> ContentAt(const std::string& path) {
  if (fs::is_directory(path)) return "<folder>";
  if (!fs::exists(path)) return std::nullopt;
  return ReadBytes(path);
}

class Rename : public SheetFolderTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, MovesOnlyOntoAFreeName) {
  const RenameCase& c = GetParam();
  if (c.from) WriteBytes(SheetPath(3), *c.from);
  if (c.to == "<folder>")
    fs::create_directory(SheetPath(2));
  else if (c.to)
    WriteBytes(SheetPath(2), *c.to);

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
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"2.pnb"});
}

// ---- PurgeSheetFiles ----

TEST_F(SheetFolderTest, PurgeRemovesSheetsZeroTo999AndNothingElse) {
  for (int i = 0; i <= 999; ++i) {
    if (i >= 100 && i < 200) continue;  // a gap: missing files must not stop the loop
    if (i == 5) continue;
    WriteBytes(SheetPath(i), "sheet " + std::to_string(i));
  }
  // Undeletable: unlink refuses a folder, and this one is not even empty.
  fs::create_directories(SheetPath(5) + "/kept");
  WriteBytes(SheetPath(1000), "1000");
  WriteBytes(SheetPath(-1), "-1");
  WriteBytes(At("notes.txt"), "not a sheet");
  WriteBytes(At("0.pnb.bak"), "not a sheet either");

  PurgeSheetFiles();

  EXPECT_EQ(EntriesIn(folder_),
            (std::set<std::string>{"5.pnb", "1000.pnb", "-1.pnb", "notes.txt", "0.pnb.bak"}));
  EXPECT_TRUE(fs::is_directory(SheetPath(5) + "/kept"));
  EXPECT_EQ(ReadBytes(SheetPath(1000)), "1000");
  EXPECT_EQ(ReadBytes(SheetPath(-1)), "-1");
}

}  // namespace
}  // namespace sheets_test
