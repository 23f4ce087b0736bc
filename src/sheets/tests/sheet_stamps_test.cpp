// The comparison with the disk: a file is the same while it is what this
// program last read, wrote or moved there, and a store of the store thread
// leaves a file another program changed as it is.
#include <sys/stat.h>
#include <sys/time.h>

#include <fstream>
#include <chrono>
#include <functional>
#include <thread>

#include "sheet_stamps.h"
#include "sheet_stores.h"
#include "sheets_test_support.h"

namespace sheets_test {
namespace {

namespace fs = std::filesystem;

struct StampCase {
  const char* name;
  std::function<void(const std::string& path)> before;  // what this program saw
  std::function<void(const std::string& path)> after;   // what happened since
  DiskChange expected;
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

void Written(const std::string& p) { WriteTextFile(p, "ours"); }
void Read(const std::string& p) {
  WriteBytes(p, "ours\n");
  ReadTextFile(p);
}
void Nothing(const std::string&) {}
void RenamedOver(const std::string& p, const std::string& text) {
  WriteBytes(p + ".other", text);
  fs::rename(p + ".other", p);
}
void InPlace(const std::string& p, const std::string& text) {
  // Past the file system's clock tick (a few ms), so a same-size rewrite gets a new mtime.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}
// A new modification time for the same bytes, as touch gives.
void Touched(const std::string& p) {
  struct timeval later[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  utimes(p.c_str(), later);
}

class CompareWithDiskTest : public SheetFolderTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(CompareWithDiskTest, Tells) {
  const StampCase& c = GetParam();
  const std::string path = SheetPath(0);
  ForgetStamp(path);  // the folder's name comes back in every test
  c.before(path);
  c.after(path);
  EXPECT_EQ(CompareWithDisk(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareWithDiskTest,
    ::testing::Values(
        StampCase{"WrittenUntouched", Written, Nothing, DiskChange::Same},
        StampCase{"ReadUntouched", Read, Nothing, DiskChange::Same},
        StampCase{"NeverSeenAbsent", Nothing, Nothing, DiskChange::Same},
        StampCase{"NeverSeenPresent", Nothing, [](const std::string& p) { WriteBytes(p, "x"); }, DiskChange::Changed},
        StampCase{"WrittenThenDeleted", Written, [](const std::string& p) { fs::remove(p); }, DiskChange::Deleted},
        StampCase{"RenamedOverOtherBytes", Written, [](const std::string& p) { RenamedOver(p, "theirs"); },
                  DiskChange::Changed},
        StampCase{"RenamedOverSameBytes", Written, [](const std::string& p) { RenamedOver(p, "ours"); },
                  DiskChange::Same},
        StampCase{"InPlaceSameSize", Written, [](const std::string& p) { InPlace(p, "OURS"); }, DiskChange::Changed},
        StampCase{"InPlaceOtherSize", Read, [](const std::string& p) { InPlace(p, "theirs"); }, DiskChange::Changed},
        StampCase{"Touched", Written, Touched, DiskChange::Same},
        StampCase{"DeletedThenRecreated", Written,
                  [](const std::string& p) {
                    fs::remove(p);
                    WriteBytes(p, "new");
                  },
                  DiskChange::Changed}),
    [](const auto& info) { return std::string(info.param.name); });

// Close's renumbering moves what is known with the file.
TEST_F(SheetFolderTest, ARenamedSheetKeepsItsStamp) {
  WriteTextFile(SheetPath(1), "one");
  ASSERT_TRUE(RenameSheetFile(1, 0));
  EXPECT_EQ(CompareWithDisk(SheetPath(0)), DiskChange::Same);
  EXPECT_EQ(CompareWithDisk(SheetPath(1)), DiskChange::Same);
}

// The store thread looks at the file right before it writes.
TEST_F(SheetFolderTest, AStoreLeavesAFileChangedElsewhere) {
  WriteTextFile(SheetPath(0), "ours");
  InPlace(SheetPath(0), "theirs, longer");
  StoreOutcome outcome = StoreOutcome::Stored;
  QueueSheetStore(SheetPath(0), [] { return std::string("ours again"); },
                  [&outcome](StoreOutcome o, int) { outcome = o; });
  WaitForSheetStores();
  EXPECT_EQ(outcome, StoreOutcome::Refused);
  EXPECT_EQ(ReadBytes(SheetPath(0)), "theirs, longer");

  ReadTextFile(SheetPath(0));  // seen now: stored over
  QueueSheetStore(SheetPath(0), [] { return std::string("ours again"); },
                  [&outcome](StoreOutcome o, int) { outcome = o; });
  WaitForSheetStores();
  EXPECT_EQ(outcome, StoreOutcome::Stored);
  EXPECT_EQ(ReadBytes(SheetPath(0)), "ours again");
  EXPECT_EQ(CompareWithDisk(SheetPath(0)), DiskChange::Same);
}

}  // namespace
}  // namespace sheets_test
