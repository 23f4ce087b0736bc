// The shown sheet's file against other programs: what is on disk is compared
// with what this program last read or wrote there, on the watch's word and
// before every store. Their text never disappears under ours, ours never
// under theirs, and the program's own stores never look like theirs.
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "app_test_support.h"
#include "sheet_stores.h"
#include "sheet_watch.h"

namespace {

using namespace std::chrono_literals;

std::optional<std::string> SheetFile(int n) {
  if (!std::filesystem::is_regular_file(SheetPath(n))) return std::nullopt;
  return ReadBytes(SheetPath(n));
}

// The ways another program writes sheet 0.
void RenameOver(const std::string& text) {
  const std::string temp = SheetPath(0) + ".other";
  WriteBytes(temp, text);
  std::filesystem::rename(temp, SheetPath(0));
}
void InPlace(const std::string& text) {
  // Past the file system's clock tick (a few ms), so a same-size rewrite gets a new mtime.
  std::this_thread::sleep_for(20ms);
  std::ofstream out(SheetPath(0), std::ios::binary | std::ios::trunc);  // same inode
  out << text;
}

struct ElsewhereCase {
  const char* name;
  bool typed;                                // " typed" added here, not stored yet
  std::function<void()> other;               // what the other program does
  bool storeAtOnce;                          // New before the watch has spoken
  std::optional<std::string> editor;         // the editor's text before New (nullopt: not looked at)
  std::optional<std::string> sheet0, sheet1; // after the New
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.name; }

class ChangedElsewhere : public AppTest, public ::testing::WithParamInterface<ElsewhereCase> {
 protected:
  void TearDown() override {
    AppTest::TearDown();
    WaitForSheetStores();
  }
};

TEST_P(ChangedElsewhere, NeitherTextIsLost) {
  const ElsewhereCase& c = GetParam();
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "ours");
  TForm1& f = Start();
  Show();
  if (c.typed) {
    f.Memo1->moveCursor(QTextCursor::End);
    f.Memo1->insertPlainText(QStringLiteral(" typed"));
  }
  if (c.other) c.other();
  if (!c.storeAtOnce) {
    // The watch, the autosave and the store thread have their say.
    QTest::qWait(static_cast<int>((kAutosavePause + kAutosaveDeadline).count()));
    WaitForSheetStores();
    QTest::qWait(100);
  }
  if (c.editor) {
    EXPECT_EQ(MemoText(), *c.editor);
  }
  f.Button1->click();  // New stores the shown sheet
  WaitForSheetStores();
  EXPECT_EQ(SheetFile(0), c.sheet0);
  EXPECT_EQ(SheetFile(1), c.sheet1);
  // Theirs kept as sheet 1 pushes New's own sheet to 2.
  EXPECT_EQ(f.TabControl1->Tabs.Count(), c.sheet1 == "THEIRS" ? 3 : 2);
  EXPECT_EQ(SheetFile(c.sheet1 == "THEIRS" ? 2 : 1), "");
  EXPECT_TRUE(dialogs.errors.empty()) << dialogs.errors.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedElsewhere,
    ::testing::Values(
        // The program's own stores, and a rewrite with the same bytes (a sync
        // tool bringing our text back), are no change.
        ElsewhereCase{"OwnStoresOnly", true, nullptr, false, "ours typed", "ours typed", ""},
        ElsewhereCase{"SameBytesRewritten", true, [] { RenameOver("ours"); }, false, "ours typed", "ours typed", ""},
        // Nothing typed here: the editor takes their text; New's store leaves it.
        ElsewhereCase{"RenameOverUnedited", false, [] { RenameOver("THEIRS"); }, false, "THEIRS", "THEIRS", ""},
        ElsewhereCase{"InPlaceUnedited", false, [] { InPlace("THEIRS"); }, false, "THEIRS", "THEIRS", ""},
        ElsewhereCase{"InPlaceSameSizeUnedited", false, [] { InPlace("OURS"); }, false, "OURS", "OURS", ""},
        ElsewhereCase{"UneditedStoreAtOnce", false, [] { InPlace("THEIRS"); }, true, std::nullopt, "THEIRS", ""},
        // Typed on both sides: theirs becomes sheet 1, ours stays sheet 0;
        // New's own sheet is then 2.
        ElsewhereCase{"RenameOverTyped", true, [] { RenameOver("THEIRS"); }, false, "ours typed", "ours typed",
                      "THEIRS"},
        ElsewhereCase{"InPlaceTyped", true, [] { InPlace("THEIRS"); }, false, "ours typed", "ours typed", "THEIRS"},
        ElsewhereCase{"TypedStoreAtOnce", true, [] { RenameOver("THEIRS"); }, true, std::nullopt, "ours typed",
                      "THEIRS"},
        // Deleted elsewhere: the next store writes the editor's text again.
        ElsewhereCase{"DeletedUnedited", false, [] { std::filesystem::remove(SheetPath(0)); }, false, "ours",
                      "ours", ""},
        ElsewhereCase{"DeletedTyped", true, [] { std::filesystem::remove(SheetPath(0)); }, false, "ours typed",
                      "ours typed", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A reload keeps the caret where it was, as far as the new text reaches.
TEST_F(AppTest, AReloadKeepsTheCaret) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "first line\r\nsecond line");
  TForm1& f = Start();
  Show();
  QTextCursor caret = f.Memo1->textCursor();
  caret.setPosition(15);
  f.Memo1->setTextCursor(caret);
  InPlace("first line\r\nsecond line, longer now");
  ASSERT_TRUE(QTest::qWaitFor([this] { return MemoText() == "first line\r\nsecond line, longer now"; }, 5000));
  EXPECT_EQ(f.Memo1->textCursor().position(), 15);
  InPlace("short");
  ASSERT_TRUE(QTest::qWaitFor([this] { return MemoText() == "short"; }, 5000));
  EXPECT_EQ(f.Memo1->textCursor().position(), 5);
}

// Both sides typed: the notice says where the other program's text went,
// in words a screen reader reads out.
TEST_F(AppTest, KeepingTheirTextShowsANotice) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "ours");
  TForm1& f = Start();
  Show();
  f.Memo1->insertPlainText(QStringLiteral("typed "));
  RenameOver("THEIRS");
  ASSERT_TRUE(QTest::qWaitFor([&f] { return f.TabControl1->Tabs.Count() == 2; }, 5000));
  auto* mark = f.findChild<StoreMark*>();
  ASSERT_NE(mark, nullptr);
  EXPECT_TRUE(mark->isVisible());
  EXPECT_EQ(mark->accessibleName().toStdString(),
            "Sheet 0 was changed by another program while you edited it. Your text stays in sheet 0; the other "
            "program's text is now sheet 1.");
  WaitForSheetStores();
}

}  // namespace
