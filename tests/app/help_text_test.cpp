// The help text is no sheet's text: after a start that shows it, the exit
// stores it only as the first text of a tab's sheet that has no file, never
// over a sheet file and never under a number no tab shows, unless the user
// has typed into it.
#include <QTest>
#include <cstdint>

#include "app_test_support.h"

namespace {

namespace fs = std::filesystem;

struct HelpTextCase {
  const char* name;
  std::string settings;         // [pindoble] lines
  std::vector<int> sheetFiles;  // sheet files there before the start, each "kept <n>"
  std::int32_t shown;           // CurrentSheet after the start
  bool typed;                   // the user types into the help text before the exit
  bool failedStart;             // the start fails (error box)
};

void PrintTo(const HelpTextCase& c, std::ostream* os) { *os << c.name; }

class HelpText : public AppTest, public ::testing::WithParamInterface<HelpTextCase> {};

TEST_P(HelpText, IsStoredOnlyWhereItReplacesNothingOrOnceTyped) {
  const HelpTextCase& c = GetParam();
  Settings(c.settings);
  for (int n : c.sheetFiles) WriteBytes(Sheet(n), "kept " + std::to_string(n));
  TForm1& f = Start();
  EXPECT_EQ(dialogs.errors.size(), c.failedStart ? 1u : 0u);
  ASSERT_EQ(form->CurrentSheet, c.shown);
  ASSERT_EQ(MemoText(), kHelpText);
  const std::string shownPath = SheetPath(c.shown);
  if (c.typed) {
    f.Memo1->moveCursor(QTextCursor::End);
    f.Memo1->insertPlainText(QStringLiteral("\nmy note"));
  }
  ASSERT_TRUE(Close());
  EXPECT_EQ(dialogs.errors.size(), c.failedStart ? 1u : 0u);

  for (int n : c.sheetFiles) {
    if (n != c.shown || !c.typed) {
      EXPECT_EQ(ReadBytes(Sheet(n)), "kept " + std::to_string(n)) << "sheet " << n;
    }
  }
  if (c.typed) {
    EXPECT_EQ(ReadBytes(shownPath), std::string(kHelpText) + "\r\nmy note");
  } else if (std::find(c.sheetFiles.begin(), c.sheetFiles.end(), c.shown) == c.sheetFiles.end()) {
    EXPECT_FALSE(fs::exists(shownPath));
  }
  EXPECT_EQ(Ini("tabnum"), std::to_string(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    StartExit, HelpText,
    ::testing::Values(
        // An unreadable colour fails the start before the sheets are restored:
        // one tab, sheet 0 named, its file left as it is.
        HelpTextCase{"BadColourKeepsSheetZero", "fontcolor=red\r\ntabcount=3\r\ntabnum=2\r\n", {0, 1, 2}, 0, false, true},
        HelpTextCase{"BadColourTypedIsStored", "fontcolor=red\r\ntabcount=3\r\ntabnum=2\r\n", {0, 1, 2}, 0, true, true},
        // A hand-edited tabnum outside the tabs, no file of its own.
        HelpTextCase{"TabNumFarOutsideStoresNothing", "tabcount=1\r\ntabnum=2147483647\r\n", {0}, 2147483647, false, false},
        HelpTextCase{"TabNumFarOutsideTypedIsStored", "tabcount=1\r\ntabnum=2147483647\r\n", {0}, 2147483647, true, false},
        HelpTextCase{"TabNumNegativeStoresNothing", "tabcount=2\r\ntabnum=-1\r\n", {0, 1}, -1, false, false},
        HelpTextCase{"TabNumJustPastTheTabsStoresNothing", "tabcount=2\r\ntabnum=2\r\n", {}, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A first note typed at once goes on the help text's first empty line, below
// its heading: on a line of its own, in sight, the help text whole around it.
class FirstNote : public AppTest {};

TEST_F(FirstNote, TypedAtOnceStandsOnALineOfItsOwn) {
  TForm1& f = Start();
  Show();
  ASSERT_EQ(MemoText(), kHelpText);
  EXPECT_TRUE(f.Memo1->viewport()->rect().contains(f.Memo1->cursorRect())) << "the caret is in sight";
  QTest::keyClicks(f.Memo1, "buy milk");
  const std::string help(kHelpText);
  const std::size_t firstEmptyLine = help.find("\r\n\r\n") + 2;
  EXPECT_EQ(MemoText(), help.substr(0, firstEmptyLine) + "buy milk" + help.substr(firstEmptyLine));
}

}  // namespace
