// A sheet file this program did not write is never emptied by New; loaded
// text is in its file at once; a sheet that cannot be stored is marked "not
// saved" until a store succeeds again.
#include <sys/stat.h>

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <filesystem>
#include <optional>

#include "app_test_support.h"
#include "sheet_stores.h"
#include "sheet_watch.h"

namespace {

std::optional<std::string> SheetFile(int n) {
  if (!std::filesystem::is_regular_file(SheetPath(n))) return std::nullopt;
  return ReadBytes(SheetPath(n));
}

class KeptSheets : public AppTest {
 protected:
  void TearDown() override {
    AppTest::TearDown();
    WaitForSheetStores();
  }
};

// A file appears under the number New takes (restored from the trash while
// the program runs): New shows it as that sheet and never empties it.
TEST_F(KeptSheets, NewTakesOverAFileOfItsNumber) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  TForm1& f = Start();
  Show();
  WriteBytes(Sheet(1), "restored");
  WriteBytes(Sheet(2), "restored too");
  f.Button1->click();
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "restored");
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 3) << "the folder is looked at again: sheet 2 has its tab";
  f.Button1->click();
  EXPECT_EQ(form->CurrentSheet, 3);
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(SheetFile(1), "restored");
  EXPECT_EQ(SheetFile(2), "restored too");
  EXPECT_EQ(SheetFile(3), "");
  EXPECT_TRUE(dialogs.errors.empty());
}

// Load finds such a file too: that sheet keeps it, the loaded text gets a
// sheet of its own, stored at once.
TEST_F(KeptSheets, LoadStoresItsSheetAtOnceAndBesideAFoundFile) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  const std::string loaded = (Files() / "loaded.txt").string();
  WriteBytes(loaded, "loaded\nline");
  TForm1& f = Start();
  Show();
  WriteBytes(Sheet(1), "restored");
  dialogs.fileAnswers.push_back(QString::fromStdString(loaded));
  f.Button3->click();
  EXPECT_EQ(form->CurrentSheet, 2);
  EXPECT_EQ(SheetFile(1), "restored");
  EXPECT_EQ(SheetFile(2), "loaded\r\nline");
  EXPECT_FALSE(f.Memo1->document()->isModified());
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(KeptSheets, AFailingAutosaveShowsNotSavedUntilAStoreSucceeds) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  TForm1& f = Start();
  Show();
  auto* mark = f.findChild<StoreMark*>();
  ASSERT_NE(mark, nullptr);
  EXPECT_FALSE(mark->isVisible());
  chmod(SheetPath(0).c_str(), 0444);  // read-only: refused even for root
  f.Memo1->moveCursor(QTextCursor::End);
  f.Memo1->insertPlainText(QStringLiteral(" typed"));
  ASSERT_TRUE(QTest::qWaitFor([mark] { return mark->isVisible(); }, 5000));
  EXPECT_TRUE(mark->accessibleName().contains(QStringLiteral("not saved")));
  EXPECT_TRUE(mark->text().contains(QStringLiteral("not saved")));
  EXPECT_TRUE(dialogs.errors.empty()) << "no box while typing";
  // Tried again without another keystroke.
  chmod(SheetPath(0).c_str(), 0644);
  ASSERT_TRUE(QTest::qWaitFor([mark] { return !mark->isVisible(); }, 5000));
  WaitForSheetStores();
  EXPECT_EQ(SheetFile(0), "zero typed");
}

}  // namespace
