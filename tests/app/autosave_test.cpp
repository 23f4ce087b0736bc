// Autosave: the shown sheet, once the user changed it, reaches its file after
// a pause or while typing goes on; never while a handler or a modal box runs,
// never under another sheet's number, never after a later store or a
// renumbering; silently when it fails; and nothing where nothing was typed.
// A large sheet is copied in slices with typing in between, and its file
// ends with the editor's newest text.
#include <sys/stat.h>

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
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
  EXPECT_EQ(form->CurrentSheet, 1);
  auto now = SheetStamps(2);
  now.erase(1);
  auto before = others;
  before.erase(1);
  EXPECT_EQ(now, before) << "other sheets were written";
  EXPECT_TRUE(modal.errors.empty());
  EXPECT_EQ(f.Memo1->Lines.Text(), typed);
}

// A modal box or dialog opens right after typing: what was typed is stored as
// it opens (not in the middle of Close); the timers fire while it is open and
// store nothing more; afterwards the edit goes where the editor's text then
// belongs, and the next edit lands in the sheet then shown.
struct ModalCase {
  const char* name;
  int shown;    // of sheets 0 to 2
  int missing;  // a sheet file deleted from outside, or -1
  TButton* TForm1::*button;
  std::function<void(ScriptedDialogs&)> answer;
  std::map<int, std::optional<std::string>> filesAfter;  // sheets 0 to 3
  int shownAfter;
  std::string nextStore;  // the shown sheet's file after one more edit "!"
  bool storedAtOpen = true;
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
    WaitForSheetStores();
    if (c.storedAtOpen) {
      EXPECT_EQ(SheetFile(c.shown), SheetText(c.shown) + " typed") << "not stored as it opened";
    }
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
  ASSERT_EQ(form->CurrentSheet, c.shownAfter);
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
                  {{0, "sheet 0"}, {1, kTyped}, {2, "sheet 2"}, {3, "loaded"}}, 3, "loaded!"},
        // Close drops the closed sheet's text: it lands in no file, least of
        // all in the file that took over its number.
        ModalCase{"CloseMessageBox", 0, 2, &TForm1::Button2, nullptr,
                  {{0, "sheet 1"}, {1, std::nullopt}, {2, std::nullopt}, {3, std::nullopt}}, 0, "sheet 1!", false}),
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
  // The slow write lasts until a while after the action has begun, however
  // late a busy machine lets the autosave take the edit.
  auto actionBegun = std::make_shared<std::atomic<bool>>(false);
  QueueSheetStore(slow.string(), [actionBegun] {
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!*actionBegun && std::chrono::steady_clock::now() < giveUp) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(kAutosavePause);
    return std::string("slow");
  });
  Type(QStringLiteral(" old"));
  ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.Memo1->document()->isModified(); }, 5000))
      << "the autosave did not take the edit";
  ASSERT_EQ(SheetFile(1), SheetText(1)) << "the slow write let the autosave through";
  Type(QStringLiteral(" new"));
  *actionBegun = true;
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
// wrote; the autosave adds nothing where the user typed nothing, not even
// after the text that Load put into a new sheet (and stored there).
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
  ASSERT_EQ(form->CurrentSheet, 2);
  const auto stamps = SheetStamps(3);
  WaitPastThePause();
  WaitForSheetStores();
  EXPECT_EQ(SheetStamps(3), stamps);
  EXPECT_EQ(SheetFile(2), "loaded");  // stored by Load itself, as it was loaded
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

namespace {

// A large sheet's text leaves the editor in slices, typing going on in
// between: what reaches the file is the editor's text as it stood when the
// last slice ended, never a mix, and never under another sheet's number.
class SlicedAutosave : public Autosave {
 protected:
  // Keep on, sheet 0 holding `text` and shown; the other sheets "sheet k".
  TForm1& StartWithLargeSheet(const std::string& text, int count = 1) {
    Settings("tabcount=" + std::to_string(count) + "\r\ntabnum=0\r\n");
    WriteBytes(Sheet(0), text);
    for (int n = 1; n < count; ++n) WriteBytes(Sheet(n), SheetText(n));
    TForm1& f = Start();
    Show();
    return f;
  }
  // Starts the autosave as its timers do; a large text is not copied at once.
  void BeginAutosave() {
    form->AutosaveShownSheet();
    ASSERT_TRUE(form->Memo1->Lines.SnapshotPending()) << "copied at once";
  }
  // Turns of the event loop until the copy is over; `between` runs between them.
  void RunSlices(const std::function<void()>& between = nullptr) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (form->Memo1->Lines.SnapshotPending() && std::chrono::steady_clock::now() < end) {
      QApplication::processEvents();
      if (between && form->Memo1->Lines.SnapshotPending()) between();
    }
    ASSERT_FALSE(form->Memo1->Lines.SnapshotPending()) << "the copy never ended";
    WaitForSheetStores();
  }
  void InsertAt(int position, const QString& text) {
    QTextCursor cursor(form->Memo1->document());
    cursor.setPosition(position);
    cursor.insertText(text);
  }
};

// "" for equal texts, else where they part: large texts printed whole would
// bury the failure.
std::string Difference(const std::optional<std::string>& got, const std::string& expected) {
  if (!got) return "no file";
  if (*got == expected) return "";
  const auto at = static_cast<std::size_t>(
      std::mismatch(got->begin(), got->end(), expected.begin(), expected.end()).first - got->begin());
  auto around = [at](const std::string& s) { return ::testing::PrintToString(s.substr(at - std::min<std::size_t>(at, 20), 40)); };
  return "sizes " + std::to_string(got->size()) + " and " + std::to_string(expected.size()) + ", apart at " +
         std::to_string(at) + ": " + around(*got) + " where " + around(expected);
}

// Lines of words, accents, characters beyond the first plane (a pair of
// UTF-16 units each), bytes that are not UTF-8 and zero bytes, with CR LF
// breaks; `bytes` long or a little more.
std::string MixedLines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 200);
  for (int n = 0; text.size() < bytes; ++n) {
    text += "line " + std::to_string(n) + " caf\xC3\xA9 ";
    for (int k = 0; k < n % 7; ++k) text += "\xF0\x9F\x98\x80";
    if (n % 97 == 50) text += std::string("\xFF\xFE zero") + '\0';
    text += " end\r\n";
  }
  return text;
}

TEST_F(SlicedAutosave, TenMegabyteSheetReachesItsFileByteForByte) {
  const std::string text = MixedLines(10'000'000);
  TForm1& f = StartWithLargeSheet(text);
  Type(QStringLiteral("x"));
  BeginAutosave();
  RunSlices();
  EXPECT_FALSE(f.Memo1->document()->isModified());
  EXPECT_EQ(Difference(ReadBytes(Sheet(0)), text + "x"), "");
  EXPECT_TRUE(modal.errors.empty());
}

// Edits between the slices, before and after the part already copied: the
// file ends with the editor's newest text, and nothing is left unstored.
struct SliceEditCase {
  const char* name;
  std::function<void(QTextCursor&, int turn)> edit;  // a cursor at the text's end
  std::string expectedStart;                          // what the file starts with
  std::string expectedEnd;                            // and ends with
};

void PrintTo(const SliceEditCase& c, std::ostream* os) { *os << c.name; }

class EditWhileSlicing : public SlicedAutosave, public ::testing::WithParamInterface<SliceEditCase> {};

TEST_P(EditWhileSlicing, FileEndsWithTheNewestText) {
  const SliceEditCase& c = GetParam();
  const std::string text = MixedLines(2'000'000);
  TForm1& f = StartWithLargeSheet(text);
  Type(QStringLiteral("x"));
  BeginAutosave();
  int turn = 0;
  RunSlices([&] {
    QTextCursor cursor(f.Memo1->document());
    cursor.movePosition(QTextCursor::End);
    c.edit(cursor, turn++);
  });
  EXPECT_FALSE(f.Memo1->document()->isModified()) << "an edit was left out of the store";
  const std::string stored = ReadBytes(Sheet(0));
  EXPECT_EQ(Difference(stored, f.Memo1->Lines.Text()), "") << "the file is not the editor's text";
  EXPECT_TRUE(stored.starts_with(c.expectedStart)) << stored.substr(0, 40);
  EXPECT_TRUE(stored.ends_with(c.expectedEnd)) << stored.substr(stored.size() - std::min<std::size_t>(stored.size(), 40));
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditWhileSlicing,
    ::testing::Values(
        SliceEditCase{"TypingAtTheEnd",
                      [](QTextCursor& c, int turn) {
                        if (turn < 3) c.insertText(QStringLiteral("y"));
                      },
                      "line 0 ", "end\r\nxyyy"},
        SliceEditCase{"TypingAtTheStart",
                      [](QTextCursor& c, int turn) {
                        if (turn >= 3) return;
                        c.setPosition(0);
                        c.insertText(QStringLiteral("a"));
                      },
                      "aaaline 0 ", "end\r\nx"},
        // The first line's "line 0" loses "ine", a break a little further on
        // goes, and a line break is typed at the end.
        SliceEditCase{"DeletingInTheCopiedPart",
                      [](QTextCursor& c, int turn) {
                        if (turn == 1) {
                          c.setPosition(1);
                          c.setPosition(4, QTextCursor::KeepAnchor);
                          c.removeSelectedText();
                        } else if (turn == 2) {
                          c.setPosition(c.document()->findBlockByNumber(1).position());
                          c.deletePreviousChar();
                        } else if (turn == 3) {
                          c.insertText(QStringLiteral("\n!"));
                        }
                      },
                      "l 0 caf\xC3\xA9  endline 1 ", "end\r\nx\r\n!"},
        SliceEditCase{"ReplacingEverything",
                      [](QTextCursor& c, int turn) {
                        if (turn != 2) return;
                        c.select(QTextCursor::Document);
                        c.insertText(QStringLiteral("all new"));
                      },
                      "all new", "all new"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys held down near the start of a large sheet put every slice's work back:
// the store comes all the same, while they go on.
TEST_F(SlicedAutosave, EditsInTheCopiedPartCannotPutTheStoreOffForEver) {
  TForm1& f = StartWithLargeSheet(MixedLines(2'000'000));
  Type(QStringLiteral("x"));
  BeginAutosave();
  RunSlices([&] { InsertAt(0, QStringLiteral("a")); });
  EXPECT_EQ(Difference(ReadBytes(Sheet(0)), f.Memo1->Lines.Text()), "");
  EXPECT_FALSE(f.Memo1->document()->isModified());
}

// A line far longer than a piece of the editor's: the pieces' breaks stay
// out of the file, also where edits send the copy back over them.
TEST_F(SlicedAutosave, LongLineIsStoredWithoutThePiecesBreaks) {
  std::string line;
  for (int i = 0; line.size() < 1'000'000; ++i) line += "word" + std::to_string(i) + " ";
  const std::string lines = MixedLines(2'000'000);
  const std::string text = "first\r\n" + line + "\r\n" + lines + line + "\r\nend";
  TForm1& f = StartWithLargeSheet(text);
  const auto breaks = std::count(text.begin(), text.end(), '\n');
  ASSERT_GT(f.Memo1->document()->blockCount(), breaks + 200);  // the long lines held in pieces
  Type(QStringLiteral("!"));
  BeginAutosave();
  int turn = 0;
  std::size_t plusAt = 0;  // where "+" went into the first long line
  RunSlices([&] {
    if (turn == 2) {
      // At the start of the line's second piece, just after a cut.
      const int piece = f.Memo1->document()->findBlockByNumber(2).position();
      plusAt = static_cast<std::size_t>(piece) - std::string("first\n").size() - 1;
      InsertAt(piece, QStringLiteral("+"));
    }
    if (turn == 3) InsertAt(2, QStringLiteral("-"));
    ++turn;
  });
  ASSERT_GT(turn, 3);
  std::string edited = line;
  edited.insert(plusAt, "+");
  EXPECT_FALSE(f.Memo1->document()->isModified());
  EXPECT_EQ(Difference(ReadBytes(Sheet(0)), "fi-rst\r\n" + edited + "\r\n" + lines + line + "\r\nend!"), "");
}

// A handler between two slices stores the sheet itself and drops the copy
// under way: nothing lands under the number the editor shows next, nor after
// a renumbering or the purge at exit.
struct HandlerCase {
  const char* name;
  std::function<void(TForm1&)> action;
  // Sheets 0 to 2; "<typed>" stands for the large sheet with the typing.
  std::map<int, std::optional<std::string>> filesAfter;
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class HandlerWhileSlicing : public SlicedAutosave, public ::testing::WithParamInterface<HandlerCase> {};

TEST_P(HandlerWhileSlicing, DropsTheCopy) {
  const HandlerCase& c = GetParam();
  const std::string text = MixedLines(2'000'000);
  TForm1& f = StartWithLargeSheet(text, 2);
  Type(QStringLiteral(" typed"));
  BeginAutosave();
  for (int turn = 0; turn < 3; ++turn) QApplication::processEvents();
  ASSERT_TRUE(f.Memo1->Lines.SnapshotPending());
  c.action(f);
  EXPECT_FALSE(f.Memo1->Lines.SnapshotPending());
  WaitPastThePause();
  WaitForSheetStores();
  for (const auto& [n, expected] : c.filesAfter) {
    const auto file = SheetFile(n);
    if (expected == "<typed>")
      EXPECT_EQ(Difference(file, text + " typed"), "") << "sheet " << n;
    else
      EXPECT_EQ(file, expected) << "sheet " << n;
  }
  EXPECT_TRUE(modal.errors.empty());
}

void SelectSheet(TForm1& f, int n) {
  f.TabControl1->SetTabIndex(n);
  f.TabControl1->OnChange();
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, HandlerWhileSlicing,
    ::testing::Values(
        HandlerCase{"Switch", [](TForm1& f) { SelectSheet(f, 1); },
                    {{0, "<typed>"}, {1, "sheet 1"}, {2, std::nullopt}}},
        HandlerCase{"SwitchAndBack",
                    [](TForm1& f) {
                      SelectSheet(f, 1);
                      SelectSheet(f, 0);
                    },
                    {{0, "<typed>"}, {1, "sheet 1"}, {2, std::nullopt}}},
        HandlerCase{"New", [](TForm1& f) { f.Button1->click(); }, {{0, "<typed>"}, {1, "sheet 1"}, {2, ""}}},
        // The closed sheet's number now belongs to the sheet after it.
        HandlerCase{"Close", [](TForm1& f) { f.Button2->click(); },
                    {{0, "sheet 1"}, {1, std::nullopt}, {2, std::nullopt}}},
        HandlerCase{"ExitKeepOn", [](TForm1& f) { EXPECT_TRUE(f.close()); },
                    {{0, "<typed>"}, {1, "sheet 1"}, {2, std::nullopt}}},
        HandlerCase{"ExitKeepOffPurges",
                    [](TForm1& f) {
                      f.Panel4->OnClick();
                      EXPECT_TRUE(f.close());
                    },
                    {{0, std::nullopt}, {1, std::nullopt}, {2, std::nullopt}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A modal box or dialog opens while a copy is under way: the whole text is
// copied and stored as it opens, and no slice runs while it is open.
TEST_F(SlicedAutosave, StoresAsAModalOpens) {
  const std::string text = MixedLines(2'000'000);
  TForm1& f = StartWithLargeSheet(text);
  Type(QStringLiteral(" typed"));
  BeginAutosave();
  QApplication::processEvents();
  modal.fontAnswers.push_back(nullptr);
  int pauses = 0;
  modal.during = [&] {
    ++pauses;
    WaitForSheetStores();
    EXPECT_FALSE(f.Memo1->Lines.SnapshotPending());
    EXPECT_EQ(Difference(ReadBytes(Sheet(0)), text + " typed"), "") << "not stored as it opened";
    const auto stamps = SheetStamps(1);
    QTest::qWait(300);
    WaitForSheetStores();
    EXPECT_EQ(SheetStamps(1), stamps) << "stored while a modal was open";
  };
  f.Button6->click();
  modal.during = nullptr;
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(Difference(ReadBytes(Sheet(0)), text + " typed"), "");
}

}  // namespace
