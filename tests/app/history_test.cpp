// Ctrl+H's history bar: stepping through a sheet's earlier texts read only,
// Escape and Ctrl+H writing nothing, Enter storing the shown text at once,
// what was typed stored before browsing, a damaged version skipped, and a
// switch of sheet while browsing leaving the sheet's file alone.
#include <QDateTime>
#include <QLabel>
#include <QTest>
#include <chrono>

#include "app_test_support.h"
#include "history_bar.h"
#include "sheet_history.h"
#include "sheet_stores.h"

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class History : public AppTest {
 protected:
  // Sheet 0 holds `text`, its history the `earlier` texts (oldest first).
  TForm1& StartWith(const std::string& text, const std::vector<std::string>& earlier, int sheets = 1) {
    Settings("keep=1\r\ntabcount=" + std::to_string(sheets) + "\r\ntabnum=0\r\n");
    WriteBytes(Sheet(0), text);
    for (int n = 1; n < sheets; ++n) WriteBytes(Sheet(n), "sheet " + std::to_string(n));
    SheetHistory history(HistoryFolder());
    // Within the last hour, which thinning keeps whole.
    std::int64_t when = NowMs() - 30 * 60 * 1000;
    for (const std::string& t : earlier) history.Keep("0", t, when += 60 * 1000);
    return StartActive();
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    QApplication::processEvents();
  }
  HistoryBar& Bar() { return *form->HistoryBar1; }
  QString Status() { return Bar().Status()->text(); }
  static std::size_t Versions() { return SheetVersions(0).size(); }
};

TEST_F(History, StepsThroughEarlierTextsReadOnlyAndEscapeWritesNothing) {
  StartWith("now", {"oldest", "older"});
  const auto before = SheetStamps(0);
  Keys(Qt::Key_H, Qt::ControlModifier);
  ASSERT_TRUE(Bar().IsOpen());
  EXPECT_FALSE(form->Button1->isVisible()) << "the bar's place is taken";
  EXPECT_TRUE(form->Memo1->isReadOnly());
  EXPECT_EQ(Status(), "Sheet 0, current text, 3 of 3");
  EXPECT_EQ(Bar().accessibleName(), Status()) << "a screen reader hears each step";

  Keys(Qt::Key_Left);
  EXPECT_EQ(MemoText(), "older");
  EXPECT_TRUE(Status().startsWith("Sheet 0, ")) << Status().toStdString();
  EXPECT_TRUE(Status().endsWith(", 2 of 3")) << Status().toStdString();
  EXPECT_EQ(Bar().accessibleName(), Status());
  Keys(Qt::Key_Left);
  EXPECT_EQ(MemoText(), "oldest");
  Keys(Qt::Key_Left);
  EXPECT_EQ(MemoText(), "oldest") << "nothing older";
  EXPECT_TRUE(Status().endsWith(", 1 of 3"));
  // Typing does not change an earlier text.
  QTest::keyClicks(form->Memo1, "zzz");
  EXPECT_EQ(MemoText(), "oldest");
  Keys(Qt::Key_Right);
  EXPECT_EQ(MemoText(), "older");

  Keys(Qt::Key_Escape);
  EXPECT_FALSE(Bar().IsOpen());
  EXPECT_TRUE(form->Button1->isVisible());
  EXPECT_FALSE(form->Memo1->isReadOnly());
  EXPECT_EQ(MemoText(), "now");
  EXPECT_FALSE(form->Memo1->document()->isModified());
  WaitForSheetStores();
  EXPECT_EQ(SheetStamps(0), before) << "Escape wrote nothing";
  EXPECT_EQ(Versions(), 2u);

  // Ctrl+H again closes it the same way.
  Keys(Qt::Key_H, Qt::ControlModifier);
  Keys(Qt::Key_Left);
  Keys(Qt::Key_H, Qt::ControlModifier);
  EXPECT_FALSE(Bar().IsOpen());
  EXPECT_EQ(MemoText(), "now");
  EXPECT_EQ(SheetStamps(0), before);
}

TEST_F(History, EnterStoresTheShownTextAtOnceAndKeepsTheOneItReplaced) {
  StartWith("now", {"oldest", "older"});
  Keys(Qt::Key_H, Qt::ControlModifier);
  Keys(Qt::Key_Left);
  Keys(Qt::Key_Left);
  Keys(Qt::Key_Return);
  EXPECT_FALSE(Bar().IsOpen());
  EXPECT_FALSE(form->Memo1->isReadOnly());
  EXPECT_EQ(MemoText(), "oldest");
  EXPECT_EQ(ReadBytes(Sheet(0)), "oldest") << "stored at once";
  EXPECT_EQ(Versions(), 3u) << "the replaced text can be got back";
  // Typing goes on from it.
  form->Memo1->moveCursor(QTextCursor::End);
  QTest::keyClicks(form->Memo1, "!");
  EXPECT_EQ(MemoText(), "oldest!");
  EXPECT_TRUE(form->Memo1->document()->isModified());

  // And the restore itself can be undone.
  Keys(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(ReadBytes(Sheet(0)), "oldest!") << "what was typed is stored before browsing";
  Keys(Qt::Key_Left);
  EXPECT_EQ(MemoText(), "now") << "the newest earlier text: the one the restore replaced";
  Keys(Qt::Key_Enter);
  EXPECT_EQ(ReadBytes(Sheet(0)), "now");
}

TEST_F(History, ADamagedVersionIsSkippedAndNoVersionsSaySo) {
  StartWith("now", {"oldest", "older"});
  const std::vector<HistoryVersion> versions = SheetVersions(0);
  ASSERT_EQ(versions.size(), 2u);
  WriteBytes(versions.front().path, "PNBHIST1 damaged");  // "older"
  Keys(Qt::Key_H, Qt::ControlModifier);
  Keys(Qt::Key_Left);
  EXPECT_EQ(MemoText(), "oldest");
  EXPECT_TRUE(Status().endsWith(", 1 of 2")) << Status().toStdString();
  Keys(Qt::Key_Escape);

  // A sheet without history.
  form->TabControl1->Tabs.Add("1");
  WriteBytes(Sheet(1), "one");
  form->TabControl1->UserSelectTab(1);
  QApplication::processEvents();
  ASSERT_EQ(form->CurrentSheet, 1);
  Keys(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(Status(), "Sheet 1: no earlier texts yet");
  Keys(Qt::Key_Left);
  Keys(Qt::Key_Return);
  EXPECT_FALSE(Bar().IsOpen());
  EXPECT_EQ(MemoText(), "one");
  EXPECT_EQ(ReadBytes(Sheet(1)), "one");
}

TEST_F(History, ASwitchWhileBrowsingLeavesTheSheetsTextAsItWas) {
  StartWith("now", {"older"}, 2);
  Keys(Qt::Key_H, Qt::ControlModifier);
  Keys(Qt::Key_Left);
  ASSERT_EQ(MemoText(), "older");
  form->TabControl1->UserSelectTab(1);
  QApplication::processEvents();
  EXPECT_FALSE(Bar().IsOpen());
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "sheet 1");
  EXPECT_EQ(ReadBytes(Sheet(0)), "now");
  // Nor does an exit.
  form->TabControl1->UserSelectTab(0);
  QApplication::processEvents();
  Keys(Qt::Key_H, Qt::ControlModifier);
  Keys(Qt::Key_Left);
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadBytes(Sheet(0)), "now");
}

// The window's own stores keep what they replace: the autosave's first store
// of the session, a Close that renumbers, a reopen, and the exit without Keep.
TEST_F(History, StoresCloseReopenAndExitCarryTheHistory) {
  StartWith("zero", {}, 3);
  QTest::keyClicks(form->Memo1, "typed ");
  EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Memo1->document()->isModified(); }, 5000));
  ASSERT_EQ(SheetVersions(0).size(), 1u) << "the text before the first change of the session";
  std::string text;
  ASSERT_TRUE(SheetHistory::Read(SheetVersions(0)[0], text));
  EXPECT_EQ(text, "zero");

  // Sheet 0 closed: sheet 1 becomes sheet 0, and its (empty) history with it;
  // Ctrl+Shift+T brings sheet 0's history back with its text.
  form->Button2->click();
  QApplication::processEvents();
  EXPECT_EQ(MemoText(), "sheet 1");
  EXPECT_EQ(SheetVersions(0).size(), 0u);
  Keys(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(form->CurrentSheet, 2);
  EXPECT_EQ(MemoText(), "typed zero");
  ASSERT_EQ(SheetVersions(2).size(), 1u);
  ASSERT_TRUE(SheetHistory::Read(SheetVersions(2)[0], text));
  EXPECT_EQ(text, "zero");

  // With Keep off the sheets go at exit, and their histories aside: a new
  // sheet of the same number starts without one.
  QTest::mouseClick(form->Panel4, Qt::LeftButton, {}, form->Panel4->rect().center());
  ASSERT_TRUE(Close());
  EXPECT_EQ(SheetVersions(2).size(), 0u);
  EXPECT_EQ(SheetHistory(HistoryFolder()).Keys().size(), 1u) << "set aside, not deleted";
}

TEST(HistoryWhen, SaysTodayYesterdayOrTheDate) {
  QDateTime now(QDate(2026, 12, 18), QTime(14, 30));
  const auto at = [&](int days, int h, int m) {
    return static_cast<std::time_t>(QDateTime(now.date().addDays(days), QTime(h, m)).toSecsSinceEpoch());
  };
  const std::time_t n = static_cast<std::time_t>(now.toSecsSinceEpoch());
  EXPECT_EQ(HistoryBar::When(at(0, 14, 5), n), "today 14:05");
  EXPECT_EQ(HistoryBar::When(at(-1, 9, 12), n), "yesterday 09:12");
  EXPECT_EQ(HistoryBar::When(at(-10, 8, 0), n), "Tue 8 Dec 08:00");
  EXPECT_EQ(HistoryBar::When(at(-400, 8, 0), n), "13 Nov 2025 08:00");
}

}  // namespace
