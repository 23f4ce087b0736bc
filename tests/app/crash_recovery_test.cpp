// A session that never reached its exit (a crash, kill -9, a power cut)
// leaves sheet files that control.ini does not count: the next start gives
// them their tabs back instead of overwriting or purging them.
#include <set>

#include "app_test_support.h"

namespace {

std::string SheetText(int n) { return "sheet " + std::to_string(n); }

struct RecoveryCase {
  const char* name;
  std::string settings;
  std::set<int> files;  // sheet files left on disk, each holding SheetText(n)
  int tabs;             // tabs after the start
  int shown;            // the sheet the editor shows
};

class CrashRecovery : public AppTest, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(CrashRecovery, SheetFilesBeyondTheCountedTabsGetTabs) {
  const RecoveryCase& c = GetParam();
  Settings(c.settings);
  for (int n : c.files) WriteBytes(Sheet(n), SheetText(n));
  const auto stamps = SheetStamps(10);
  TForm1& f = Start();
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_EQ(SheetStamps(10), stamps) << "a start writes no sheet file";

  ASSERT_EQ(f.TabControl1->Tabs.Count(), c.tabs);
  for (int k = 0; k < c.tabs; ++k) EXPECT_EQ(f.TabControl1->Tabs[k], QString::number(k));
  EXPECT_EQ(CurrentSheet, c.shown);
  EXPECT_EQ(MemoText(), SheetText(c.shown));

  // Every tab shows its own sheet, and nothing is overwritten on the way.
  for (int k = c.tabs - 1; k >= 0; --k) {
    if (k == CurrentSheet) continue;
    f.TabControl1->SetTabIndex(k);
    f.TabControl1Change(f.TabControl1);
    EXPECT_EQ(MemoText(), SheetText(k)) << k;
  }
  for (int n : c.files) EXPECT_EQ(ReadBytes(Sheet(n)), SheetText(n)) << n;

  // A New after them takes the next free number.
  f.Button1->click();
  EXPECT_EQ(CurrentSheet, c.tabs);
  ASSERT_TRUE(Close());
  EXPECT_EQ(Ini("tabcount"), std::to_string(c.tabs + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Start, CrashRecovery,
    ::testing::Values(
        // Keep on: the files after the last counted tab, up to the first gap.
        RecoveryCase{"KeepOnAfterTabcount", "tabcount=2\r\ntabnum=1\r\n", {0, 1, 2, 3, 4, 7}, 5, 1},
        RecoveryCase{"KeepOnFirstSessionCrashed", "", {0, 1, 2, 3}, 4, 0},
        RecoveryCase{"KeepOnNothingUncounted", "tabcount=3\r\ntabnum=2\r\n", {0, 1, 2, 4}, 3, 2},
        // Keep off: a normal exit leaves no sheet file, so every one found
        // is from a crash; sheet 0's own text replaces the help text.
        RecoveryCase{"KeepOff", "keep=0\r\ntabcount=9\r\n", {0, 1, 2, 3, 5}, 4, 0},
        RecoveryCase{"KeepOffOnlySheetZero", "keep=0\r\n", {0}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CrashRecovery, KeepOffWithoutASheetZeroFileStillShowsTheHelpText) {
  Settings("keep=0\r\n");
  WriteBytes(Sheet(1), SheetText(1));
  WriteBytes(Sheet(3), SheetText(3));
  TForm1& f = Start();
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  EXPECT_EQ(CurrentSheet, 0);
  EXPECT_EQ(MemoText(), kHelpText);
}

}  // namespace
