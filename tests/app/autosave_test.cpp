// Autosave: the shown sheet, once the user changed it, reaches its file after
// a pause or while typing goes on; never while a handler or a modal box runs,
// never under another sheet's number, never after a later store or a
// renumbering; silently when it fails; and nothing where nothing was typed.
#include <sys/stat.h>

#include <QTest>
#include <chrono>
#include <optional>
#include <thread>

#include "app_test_support.h"
#include "sheet_stores.h"

namespace {

using namespace std::chrono_literals;

std::string SheetText(int n) { return "sheet " + std::to_string(n); }

std::string LoadedFile() { return (PrivateHome::Root() / "home" / "files" / "loaded.txt").string(); }

std::optional<std::string> SheetFile(int n) {
  if (!std::filesystem::is_regular_file(SheetPath(n))) return std::nullopt;
  return ReadBytes(SheetPath(n));
}

// Runs `during` inside every modal box and dialog, before it is answered.
class DialogsWithAPause : public ScriptedDialogs {
 public:
  std::function<void()> during;
  void ErrorBox(const QString& caption, const QString& text) override {
    Pause();
    ScriptedDialogs::ErrorBox(caption, text);
  }
  void MessageBox(const QString& caption, const QString& text) override {
    Pause();
    ScriptedDialogs::MessageBox(caption, text);
  }
  bool ExecuteOpen(TOpenDialog& d) override { return Pause(), ScriptedDialogs::ExecuteOpen(d); }
  bool ExecuteSave(TSaveDialog& d) override { return Pause(), ScriptedDialogs::ExecuteSave(d); }
  bool ExecuteFont(TFontDialog& d) override { return Pause(), ScriptedDialogs::ExecuteFont(d); }

 private:
  void Pause() {
    if (during) during();
  }
};

class Autosave : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TApplication::SetDialogs(&modal);
  }
  void TearDown() override {
    AppTest::TearDown();
    WaitForSheetStores();
  }

  // Keep on, `count` sheets "sheet k" in their files, sheet `shown` selected.
  TForm1& StartWithSheets(int count, int shown) {
    Settings("tabcount=" + std::to_string(count) + "\r\ntabnum=" + std::to_string(shown) + "\r\n");
    for (int n = 0; n < count; ++n) WriteBytes(Sheet(n), SheetText(n));
    TForm1& f = Start();
    Show();
    return f;
  }
  // Types at the end of the editor's text, as the user does.
  void Type(const QString& text) {
    form->Memo1->moveCursor(QTextCursor::End);
    form->Memo1->insertPlainText(text);
  }
  // The event loop runs until the autosave has taken the edit, then its store is waited for.
  void WaitForAutosave() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form->Memo1->document()->isModified(); }, 5000));
    WaitForSheetStores();
  }
  // Time enough for the autosave's first timer to fire after an edit.
  static void WaitPastThePause() { QTest::qWait(static_cast<int>((kAutosavePause + 300ms).count())); }

  DialogsWithAPause modal;
};

TEST_F(Autosave, StoresAfterAPauseAndWhileTypingGoesOn) {
  TForm1& f = StartWithSheets(3, 1);
  const auto others = SheetStamps(2);
  Type(QStringLiteral(" a"));
  QApplication::processEvents();
  EXPECT_EQ(SheetFile(1), SheetText(1)) << "stored at once, not after a pause";
  EXPECT_TRUE(QTest::qWaitFor([] { return SheetFile(1) == SheetText(1) + " a"; }, 5000));

  // Typing on without a pause long enough for a store: it is stored all the same.
  std::string typed = SheetText(1) + " a";
  bool storedWhileTyping = false;
  const auto end = std::chrono::steady_clock::now() + 2 * kAutosaveDeadline;
  while (std::chrono::steady_clock::now() < end) {
    Type(QStringLiteral("b"));
    typed += "b";
    QTest::qWait(static_cast<int>((kAutosavePause / 4).count()));
    const auto now = SheetFile(1);
    storedWhileTyping |= now != SheetText(1) + " a" && typed.starts_with(*now);
  }
  EXPECT_TRUE(storedWhileTyping);
  WaitForAutosave();
  EXPECT_EQ(SheetFile(1), typed);
  EXPECT_EQ(CurrentSheet, 1);
  auto now = SheetStamps(2);
  now.erase(1);
  auto before = others;
  before.erase(1);
  EXPECT_EQ(now, before) << "other sheets were written";
  EXPECT_TRUE(modal.errors.empty());
  EXPECT_EQ(f.Memo1->Lines.Text(), typed);
}

// A modal box or dialog opens right after typing: the timers fire while it is
// open and store nothing; afterwards the edit goes where the editor's text
// then belongs, and the next edit lands in the sheet then shown.
struct ModalCase {
  const char* name;
  int shown;    // of sheets 0 to 2
  int missing;  // a sheet file deleted from outside, or -1
  TButton* TForm1::*button;
  std::function<void(ScriptedDialogs&)> answer;
  std::map<int, std::optional<std::string>> filesAfter;  // sheets 0 to 3
  int shownAfter;
  std::string nextStore;  // the shown sheet's file after one more edit "!"
};

void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

class AutosaveAroundAModal : public Autosave, public ::testing::WithParamInterface<ModalCase> {};

TEST_P(AutosaveAroundAModal, WaitsUntilItHasEnded) {
  const ModalCase& c = GetParam();
  WriteBytes(LoadedFile(), "loaded");
  TForm1& f = StartWithSheets(3, c.shown);
  if (c.missing >= 0) std::filesystem::remove(Sheet(c.missing));
  if (c.answer) c.answer(modal);
  int pauses = 0;
  modal.during = [&] {
    ++pauses;
    const auto stamps = SheetStamps(3);
    Type(QStringLiteral(" during"));
    WaitPastThePause();
    WaitForSheetStores();
    EXPECT_EQ(SheetStamps(3), stamps) << "stored while a modal was open";
    EXPECT_TRUE(f.Memo1->document()->isModified());
  };
  Type(QStringLiteral(" typed"));
  (f.*c.button)->click();
  modal.during = nullptr;
  EXPECT_EQ(pauses, 1);
  QApplication::processEvents();
  WaitForSheetStores();
  std::map<int, std::optional<std::string>> files;
  for (int n = 0; n <= 3; ++n) files[n] = SheetFile(n);
  EXPECT_EQ(files, c.filesAfter);
  ASSERT_EQ(CurrentSheet, c.shownAfter);
  Type(QStringLiteral("!"));
  WaitForAutosave();
  EXPECT_EQ(SheetFile(c.shownAfter), c.nextStore);
  EXPECT_TRUE(modal.errors.empty());
}

const std::string kTyped = "sheet 1 typed during";
INSTANTIATE_TEST_SUITE_P(
    Modals, AutosaveAroundAModal,
    ::testing::Values(
        ModalCase{"SaveDialogCancelled", 1, -1, &TForm1::Button4,
                  [](ScriptedDialogs& d) { d.fileAnswers.push_back(std::nullopt); },
                  {{0, "sheet 0"}, {1, kTyped}, {2, "sheet 2"}, {3, std::nullopt}}, 1, kTyped + "!"},
        ModalCase{"FontDialogCancelled", 1, -1, &TForm1::Button6,
                  [](ScriptedDialogs& d) { d.fontAnswers.push_back(nullptr); },
                  {{0, "sheet 0"}, {1, kTyped}, {2, "sheet 2"}, {3, std::nullopt}}, 1, kTyped + "!"},
        // New stores the edited sheet; the loaded text is not the user's edit.
        ModalCase{"LoadDialogConfirmed", 1, -1, &TForm1::Button3,
                  [](ScriptedDialogs& d) {
                    d.fileAnswers.push_back(QString::fromStdString(LoadedFile()));
                  },
                  {{0, "sheet 0"}, {1, kTyped}, {2, "sheet 2"}, {3, ""}}, 3, "loaded!"},
        // Close drops the closed sheet's text: it lands in no file, least of
        // all in the file that took over its number.
        ModalCase{"CloseMessageBox", 0, 2, &TForm1::Button2, nullptr,
                  {{0, "sheet 1"}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}, 0, "sheet 1!"}),
    [](const auto& info) { return std::string(info.param.name); });

// The autosave's store of "old" is still waiting behind a slow write when the
// user types on and the action follows at once: the action waits for it, so
// the files end with the newest text and nothing lands after a renumbering or
// the purge.
struct RightAfterCase {
  const char* name;
  std::function<void(TForm1&)> action;
  std::map<int, std::optional<std::string>> filesAfter;  // sheets 0 to 3
};

void PrintTo(const RightAfterCase& c, std::ostream* os) { *os << c.name; }

class ActionRightAfterTyping : public Autosave, public ::testing::WithParamInterface<RightAfterCase> {};

TEST_P(ActionRightAfterTyping, FilesEndWithTheNewestText) {
  const RightAfterCase& c = GetParam();
  TForm1& f = StartWithSheets(3, 1);
  const auto slow = PrivateHome::Root() / "tmp" / "slow";
  QueueSheetStore(slow.string(), [] {
    std::this_thread::sleep_for(kAutosavePause * 4);
    return std::string("slow");
  });
  Type(QStringLiteral(" old"));
  QTest::qWait(static_cast<int>((kAutosavePause + 200ms).count()));
  ASSERT_FALSE(f.Memo1->document()->isModified()) << "the autosave has not taken the edit yet";
  ASSERT_EQ(SheetFile(1), SheetText(1)) << "the slow write let the autosave through";
  Type(QStringLiteral(" new"));
  c.action(f);
  WaitForSheetStores();
  std::map<int, std::optional<std::string>> files;
  for (int n = 0; n <= 3; ++n) files[n] = SheetFile(n);
  EXPECT_EQ(files, c.filesAfter);
  EXPECT_TRUE(modal.errors.empty());
}

const std::string kNewest = "sheet 1 old new";
INSTANTIATE_TEST_SUITE_P(
    Actions, ActionRightAfterTyping,
    ::testing::Values(
        RightAfterCase{"Switch",
                       [](TForm1& f) {
                         f.TabControl1->SetTabIndex(0);
                         f.TabControl1->OnChange();
                       },
                       {{0, "sheet 0"}, {1, kNewest}, {2, "sheet 2"}, {3, std::nullopt}}},
        RightAfterCase{"New", [](TForm1& f) { f.Button1->click(); },
                       {{0, "sheet 0"}, {1, kNewest}, {2, "sheet 2"}, {3, ""}}},
        RightAfterCase{"Close", [](TForm1& f) { f.Button2->click(); },
                       {{0, "sheet 0"}, {1, "sheet 2"}, {2, std::nullopt}, {3, std::nullopt}}},
        RightAfterCase{"ExitKeepOn", [](TForm1& f) { EXPECT_TRUE(f.close()); },
                       {{0, "sheet 0"}, {1, kNewest}, {2, "sheet 2"}, {3, std::nullopt}}},
        RightAfterCase{"ExitKeepOffPurges",
                       [](TForm1& f) {
                         f.Panel4->OnClick();
                         EXPECT_TRUE(f.close());
                       },
                       {{0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Autosave, AFailedStoreShowsNoBoxAndIsTriedAgainAtTheNextChange) {
  TForm1& f = StartWithSheets(2, 1);
  chmod(SheetPath(1).c_str(), 0444);  // read-only: refused even for root
  Type(QStringLiteral(" x"));
  WaitForAutosave();
  QApplication::processEvents();
  EXPECT_TRUE(modal.errors.empty());
  EXPECT_EQ(SheetFile(1), SheetText(1));

  chmod(SheetPath(1).c_str(), 0644);
  Type(QStringLiteral("y"));
  WaitForAutosave();
  EXPECT_EQ(SheetFile(1), SheetText(1) + " xy");

  // The handlers' own stores still report.
  chmod(SheetPath(1).c_str(), 0444);
  Type(QStringLiteral("z"));
  f.Button1->click();
  ASSERT_EQ(modal.errors.size(), 1u);
  EXPECT_EQ(modal.errors[0].toStdString(), "Cannot create file \"" + SheetPath(1) + "\". Permission denied.");
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  WaitForAutosave();
  EXPECT_EQ(modal.errors.size(), 1u);
  EXPECT_EQ(SheetFile(1), SheetText(1) + " xy");
}

// The start, the buttons, the switches and the dialogs write what they always
// wrote; the autosave adds nothing where the user typed nothing, not even the
// text that Load put into a new sheet.
TEST_F(Autosave, StoresNothingWhereNothingWasTyped) {
  TForm1& f = Start();  // a first start: the help text, no sheet file
  Show();
  for (TButton* b : {f.Button5, f.Button7}) b->click();
  for (TPanel* sw : {f.Panel2, f.Panel3, f.Panel4, f.Panel2, f.Panel3, f.Panel4}) sw->OnClick();
  modal.fontAnswers.push_back([](TFontDialog& d) { d.Font.SetSize(11); });
  f.Button6->click();
  WaitPastThePause();
  EXPECT_EQ(SheetStamps(3), (std::map<int, FileStamp>{}));

  f.Button1->click();
  f.TabControl1->SetTabIndex(0);
  f.TabControl1->OnChange();
  WriteBytes(LoadedFile(), "loaded");
  modal.fileAnswers.push_back(QString::fromStdString(LoadedFile()));
  f.Button3->click();
  ASSERT_EQ(CurrentSheet, 2);
  const auto stamps = SheetStamps(3);
  WaitPastThePause();
  WaitForSheetStores();
  EXPECT_EQ(SheetStamps(3), stamps);
  EXPECT_EQ(SheetFile(2), "");
  EXPECT_TRUE(modal.errors.empty());
}

}  // namespace

namespace {

// A line far longer than any sentence is held in pieces; the pieces' breaks
// are the editor's own and must never reach the file.
TEST_F(Autosave, HugeLineIsStoredWithoutThePiecesBreaks) {
  std::string line;
  for (int i = 0; line.size() < 200000; ++i) line += "word" + std::to_string(i) + " ";
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), line + "\r\nend");
  Start();
  Show();
  ASSERT_GT(form->Memo1->document()->blockCount(), 2);  // held in pieces
  Type(QStringLiteral("!"));
  WaitForAutosave();
  EXPECT_EQ(ReadBytes(Sheet(0)), line + "\r\nend!");
}

}  // namespace
