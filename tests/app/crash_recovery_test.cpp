// A session that never reached its exit (a crash, kill -9, a power cut)
// leaves sheet files that control.ini does not count, and a Close cut short
// leaves a gap among them: the next start moves the files after a gap down
// (as that Close would have) and gives every file its tab, instead of
// overwriting or purging them.
#include <vector>

#include "app_test_support.h"

namespace {

std::string SheetText(int n) { return "sheet " + std::to_string(n); }

struct RecoveryCase {
  const char* name;
  std::string settings;
  std::vector<int> files;  // sheet files left on disk, ascending, each holding SheetText(n)
  int tabs;                // tabs after the start
  int shown;               // the sheet the editor shows, numbered after the start
};

class CrashRecovery : public AppTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(CrashRecovery, EverySheetFileGetsATabGapsClosed) {
  const RecoveryCase& c = GetParam();
  Settings(c.settings);
  for (int n : c.files) WriteBytes(Sheet(n), SheetText(n));
  const auto before = SheetStamps(10);
  TForm1& f = Start();
  EXPECT_TRUE(dialogs.errors.empty());
  // Moved down, never written: file k is the k-th file found.
  std::map<int, FileStamp> moved;
  for (std::size_t k = 0; k < c.files.size(); ++k) moved[static_cast<int>(k)] = before.at(c.files[k]);
  EXPECT_EQ(SheetStamps(10), moved) << "a start writes no sheet file";
  auto textOf = [&](int k) { return SheetText(c.files[static_cast<std::size_t>(k)]); };

  ASSERT_EQ(f.TabControl1->Tabs.Count(), c.tabs);
  for (int k = 0; k < c.tabs; ++k) EXPECT_EQ(f.TabControl1->Tabs[k], QString::number(k));
  EXPECT_EQ(form->CurrentSheet, c.shown);
  EXPECT_EQ(MemoText(), textOf(c.shown));

  // Every tab shows its own sheet, and nothing is overwritten on the way.
  for (int k = c.tabs - 1; k >= 0; --k) {
    if (k == form->CurrentSheet) continue;
    f.TabControl1->SetTabIndex(k);
    f.TabControl1Change(f.TabControl1);
    EXPECT_EQ(MemoText(), textOf(k)) << k;
  }
  for (int k = 0; k < c.tabs; ++k) EXPECT_EQ(ReadBytes(Sheet(k)), textOf(k)) << k;

  // A New after them takes the next free number.
  f.Button1->click();
  EXPECT_EQ(form->CurrentSheet, c.tabs);
  ASSERT_TRUE(Close());
  EXPECT_EQ(Ini("tabcount"), std::to_string(c.tabs + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Start, CrashRecovery,
    ::testing::Values(
        // Keep on: every file after the last counted tab, gaps closed.
        RecoveryCase{"KeepOnAfterTabcount", "tabcount=2\r\ntabnum=1\r\n", {0, 1, 2, 3, 4, 7}, 6, 1},
        RecoveryCase{"KeepOnFirstSessionCrashed", "", {0, 1, 2, 3}, 4, 0},
        RecoveryCase{"KeepOnShownSheetFollowsItsFile", "tabcount=3\r\ntabnum=4\r\n", {0, 1, 2, 4}, 4, 3},
        // Keep off: a normal exit leaves no sheet file, so every one found
        // is from a crash; sheet 0's own text replaces the help text.
        RecoveryCase{"KeepOff", "keep=0\r\ntabcount=9\r\n", {0, 1, 2, 3, 5}, 5, 0},
        RecoveryCase{"KeepOffOnlySheetZero", "keep=0\r\n", {0}, 1, 0},
        RecoveryCase{"KeepOffWithoutASheetZeroFile", "keep=0\r\n", {1, 3}, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
