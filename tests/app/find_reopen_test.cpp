// Ctrl+F across all sheets (order, wrapping, the switch it makes, no match)
// and Ctrl+Shift+T reopening closed sheets (order, bytes, the trash).
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>

#include "another_user.h"
#include "app_test_support.h"
#include "find_bar.h"
#include "too_large_file.h"

namespace {

class FindReopen : public AppTest {
 protected:
  // Keep on, the sheets' texts in their files, sheet `shown` shown, the window active.
  TForm1& StartWith(const std::vector<std::string>& texts, int shown) {
    Settings("keep=1\r\ntabcount=" + std::to_string(texts.size()) + "\r\ntabnum=" + std::to_string(shown) + "\r\n");
    for (std::size_t n = 0; n < texts.size(); ++n) WriteBytes(Sheet(static_cast<int>(n)), texts[n]);
    return StartActive();
  }
  void Keys(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    WaitForSearch();
  }
  // Types each character as a key press of its own (QTest's own typing knows only ASCII).
  void TypeInField(const QString& text) {
    for (const QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(form->FindBar1->Field(), &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(form->FindBar1->Field(), &release);
    }
    WaitForSearch();
  }
  void WaitForSearch() {
    QElapsedTimer clock;
    clock.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 10);
    while (form->FindBar1->Finder()->Searching() && clock.elapsed() < 10000);
    ASSERT_FALSE(form->FindBar1->Finder()->Searching()) << "the search never ended";
  }
  void PutCaret(int position) {
    QTextCursor c = form->Memo1->textCursor();
    c.setPosition(position);
    form->Memo1->setTextCursor(c);
  }
  // The shown sheet and the selected match's start, or -1 for none.
  std::pair<int, int> Where() const {
    const QTextCursor c = form->Memo1->textCursor();
    return {form->CurrentSheet, c.hasSelection() ? c.selectionStart() : -1};
  }
  QString Selected() const { return form->Memo1->textCursor().selectedText(); }
};

enum class Key { Type, Enter, ShiftEnter, F3, ShiftF3 };
struct Step {
  Key key;
  int sheet;  // where the match is then selected
  int start;
};
struct FindCase {
  const char* name;
  int shown;
  int caret;
  std::vector<Step> steps;  // the first is typing the needle
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// Sheets searched in every case; "dentist" in several cases and forms.
const std::vector<std::string> kSheets = {
    "alpha dentist one",    // 0: at 6
    "nothing here",         // 1
    "Dentist two",          // 2: at 0
    "DENTIST\r\nthree dentist",  // 3: at 0 and (after the break) 14
};

class FindOrder : public FindReopen, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindOrder, GoesThroughTheSheetsInOrderAndRoundTheEnd) {
  const FindCase& c = GetParam();
  TForm1& f = StartWith(kSheets, c.shown);
  PutCaret(c.caret);
  Keys(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(f.FindBar1->IsOpen());
  ASSERT_EQ(QApplication::focusWidget(), f.FindBar1->Field());
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    const Step& s = c.steps[i];
    switch (s.key) {
      case Key::Type: TypeInField(QStringLiteral("dentist")); break;
      case Key::Enter: Keys(Qt::Key_Return); break;
      case Key::ShiftEnter: Keys(Qt::Key_Return, Qt::ShiftModifier); break;
      case Key::F3: Keys(Qt::Key_F3); break;
      case Key::ShiftF3: Keys(Qt::Key_F3, Qt::ShiftModifier); break;
    }
    EXPECT_EQ(Where(), std::make_pair(s.sheet, s.start)) << "step " << i;
    EXPECT_EQ(f.TabControl1->TabIndex(), s.sheet) << "step " << i;
    EXPECT_EQ(Selected().toLower(), QStringLiteral("dentist")) << "step " << i;
    EXPECT_EQ(f.FindBar1->Status()->text(), QString()) << "step " << i;
    // Typing goes on in the field whatever sheet the match took it to.
    EXPECT_EQ(QApplication::focusWidget(), f.FindBar1->Field()) << "step " << i;
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindOrder,
    ::testing::Values(
        FindCase{"FromSheetWithoutMatchOnwardAndRound", 1, 0,
                 {{Key::Type, 2, 0}, {Key::Enter, 3, 0}, {Key::F3, 3, 14}, {Key::Enter, 0, 6}, {Key::Enter, 2, 0}}},
        FindCase{"AtTheCaretInTheShownSheetFirst", 0, 0, {{Key::Type, 0, 6}, {Key::Enter, 2, 0}}},
        FindCase{"CaretPastTheMatchComesBackToItLast", 0, 10,
                 {{Key::Type, 2, 0}, {Key::Enter, 3, 0}, {Key::Enter, 3, 14}, {Key::Enter, 0, 6}}},
        FindCase{"PreviousGoesBackRoundTheStart", 2, 5,
                 {{Key::Type, 3, 0}, {Key::ShiftEnter, 2, 0}, {Key::ShiftF3, 0, 6}, {Key::ShiftEnter, 3, 14},
                  {Key::ShiftF3, 3, 0}}},
        FindCase{"FromTheMiddleOfALine", 3, 16, {{Key::Type, 0, 6}, {Key::Enter, 2, 0}, {Key::F3, 3, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindReopen, AMatchOnlyBeforeTheCaretIsFoundRoundTheEnd) {
  StartWith({"no", "x dentist y", "nor here"}, 1);
  PutCaret(5);
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  EXPECT_EQ(Where(), std::make_pair(1, 2));
  Keys(Qt::Key_F3);
  EXPECT_EQ(Where(), std::make_pair(1, 2)) << "the one match, again";
  EXPECT_EQ(ReadBytes(Sheet(0)), "no") << "no switch on the way";
}

TEST_F(FindReopen, IgnoresCaseAndAccentsAndTakesTheAccentsInAfterALetter) {
  // A decomposed é (e and a combining acute) and a precomposed one.
  TForm1& f = StartWith({"nothing", "un CAFE\xCC\x81 noir", "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"}, 0);
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("café"));
  EXPECT_EQ(Where(), std::make_pair(1, 3));
  EXPECT_EQ(Selected(), QStringLiteral("CAFE\u0301"));
  f.FindBar1->Field()->clear();
  TypeInField(QStringLiteral("BRULE"));
  EXPECT_EQ(Where(), std::make_pair(2, 6));
  EXPECT_EQ(Selected(), QStringLiteral("brûlé"));
}

// A long line is held as several blocks; a match across such a cut is one in
// the file, so the editor must find it too once the search switched there.
TEST_F(FindReopen, AMatchAcrossTheCutOfALongLineIsFoundInTheFileAndSelectedInTheEditor) {
  const std::string line(100000, 'x');
  StartWith({line}, 0);
  const int cut = form->Memo1->document()->firstBlock().length() - 1;
  ASSERT_LT(cut, 100000) << "the line is held as several blocks";
  ASSERT_TRUE(form->Memo1->ContinuesLine(form->Memo1->document()->firstBlock().next()));
  form.reset();
  std::string withWord = line;
  withWord.replace(static_cast<std::size_t>(cut) - 3, 7, "dentist");
  TForm1& f = StartWith({"short", withWord}, 0);
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  EXPECT_EQ(form->CurrentSheet, 1);
  const QTextCursor c = f.Memo1->textCursor();
  EXPECT_EQ(c.selectionStart(), cut - 3);
  EXPECT_EQ(c.selectionEnd(), cut - 3 + 7 + 1) << "the cut's break lies inside the match";
  EXPECT_EQ(f.FindBar1->Status()->text(), QString());
}

TEST_F(FindReopen, NoMatchShowsItAndMovesNothing) {
  TForm1& f = StartWith(kSheets, 1);
  PutCaret(3);
  const auto before = SheetStamps(3);
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("zebra"));
  EXPECT_EQ(f.FindBar1->Status()->text(), FindBar::kNotFound);
  EXPECT_EQ(f.FindBar1->Field()->accessibleDescription(), FindBar::kNotFound);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(f.Memo1->textCursor().position(), 3);
  EXPECT_FALSE(f.Memo1->textCursor().hasSelection());
  EXPECT_EQ(SheetStamps(3), before) << "no sheet was stored or switched to";
  // A text that is there finds again, and the mark goes.
  Keys(Qt::Key_A, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  EXPECT_EQ(Where(), std::make_pair(2, 0));
  EXPECT_EQ(f.FindBar1->Status()->text(), QString());
  EXPECT_EQ(f.FindBar1->Field()->accessibleDescription(), QString());
}

TEST_F(FindReopen, AMatchInAnotherSheetStoresTheShownOneFirstAsATabClickDoes) {
  TForm1& f = StartWith({"first", "second", "a dentist"}, 0);
  f.Memo1->moveCursor(QTextCursor::End);
  f.Memo1->insertPlainText(" typed");  // not yet stored: the autosave waits
  ASSERT_EQ(ReadBytes(Sheet(0)), "first");
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  EXPECT_EQ(ReadBytes(Sheet(0)), "first typed");
  EXPECT_EQ(Where(), std::make_pair(2, 2));
  EXPECT_EQ(MemoText(), "a dentist");
  // Back round to sheet 0 and on: its text came from its file.
  f.FindBar1->Field()->clear();
  TypeInField(QStringLiteral("TYPED"));
  EXPECT_EQ(Where(), std::make_pair(0, 6));
  EXPECT_EQ(ReadBytes(Sheet(2)), "a dentist");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FindReopen, ASwitchWhoseStoreFailsStopsTheSearchWhereATabClickWouldStop) {
  TForm1& f = StartWith({"first", "a dentist"}, 0);
  f.Memo1->insertPlainText("changed ");
  chmod(Sheet(0).c_str(), 0400);  // the store fails
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  chmod(Sheet(0).c_str(), 0600);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(form->CurrentSheet, 0) << "the editor still holds sheet 0's text";
  EXPECT_EQ(MemoText(), "changed first");
  EXPECT_EQ(f.FindBar1->Status()->text(), QString()) << "a failed switch is no missing match";
}

// The notes folder is another user's: a search that reaches the other sheets
// ends in the error box every other path gives for it, once however many
// letters are typed, and finds again once the folder is ours.
TEST_F(FindReopen, ANotesFolderOfAnotherUserIsToldOnceAndEndsTheSearch) {
  TForm1& f = StartWith({"first", "a dentist"}, 0);
  const QString refused =
      QString::fromStdString("Cannot use folder \"" + NotesFolderLocation() + "\". It belongs to another user.");
  Keys(Qt::Key_F, Qt::ControlModifier);
  {
    ScopedAnotherUser other;
    TypeInField(QStringLiteral("dentist"));
    Keys(Qt::Key_Return);
    EXPECT_EQ(dialogs.errors, std::vector<QString>{refused});
    EXPECT_EQ(Where(), std::make_pair(0, -1));
    EXPECT_EQ(f.FindBar1->Status()->text(), QString()) << "the other sheets were not searched";
    EXPECT_EQ(QApplication::focusWidget(), f.FindBar1->Field());
    // The field opened anew tells it again.
    Keys(Qt::Key_Escape);
    Keys(Qt::Key_F, Qt::ControlModifier);
    Keys(Qt::Key_Return);
    EXPECT_EQ(dialogs.errors, (std::vector<QString>{refused, refused}));
  }
  Keys(Qt::Key_Return);
  EXPECT_EQ(Where(), std::make_pair(1, 2));
  EXPECT_EQ(dialogs.errors.size(), 2u);
}

// A sheet file too large to read fails on the finder's thread: the search
// ends in the error box a click on its tab gives, and the program goes on.
TEST_F(FindReopen, ASheetTooLargeToReadEndsTheSearchInTheErrorBoxItsTabGives) {
  const TooLargeFile large;
  if (large.Unavailable()) GTEST_SKIP() << large.Unavailable();
  TForm1& f = StartWith({"first", "second", "a dentist"}, 0);
  std::filesystem::remove(Sheet(1));
  std::filesystem::create_symlink(large.Path(), Sheet(1));
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("dentist"));
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(Where(), std::make_pair(0, -1));
  EXPECT_EQ(f.FindBar1->Status()->text(), QString()) << "not every sheet was searched";
  f.TabControl1->UserSelectTab(1);
  ASSERT_EQ(dialogs.errors.size(), 2u);
  EXPECT_EQ(dialogs.errors[1], dialogs.errors[0]);
}

TEST_F(FindReopen, EscapeAndEnterOnAnEmptyFieldGiveTheBarBack) {
  TForm1& f = StartWith({"one"}, 0);
  ASSERT_TRUE(f.Button1->isVisible());
  const QRect bar = f.Panel1->geometry();
  Keys(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(f.FindBar1->IsOpen());
  EXPECT_FALSE(f.Button1->isVisible());
  EXPECT_EQ(f.FindBar1->geometry().height(), f.Panel1->height() - 2) << "the field takes the bar's place";
  EXPECT_EQ(f.Panel1->geometry(), bar) << "the bar keeps its place and height";
  Keys(Qt::Key_Escape);
  EXPECT_FALSE(f.FindBar1->IsOpen());
  EXPECT_TRUE(f.Button1->isVisible());
  EXPECT_EQ(QApplication::focusWidget(), f.Memo1);
  Keys(Qt::Key_F, Qt::ControlModifier);
  TypeInField(QStringLiteral("on"));
  Keys(Qt::Key_Return);
  EXPECT_TRUE(f.FindBar1->IsOpen()) << "Enter with a text goes to the next match";
  f.FindBar1->Field()->clear();
  Keys(Qt::Key_Return);
  EXPECT_FALSE(f.FindBar1->IsOpen());
  EXPECT_TRUE(f.Button8->isVisible());
}

// Closes the shown sheet with Ctrl+W.
void CloseShown() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_W, Qt::ControlModifier); }

TEST_F(FindReopen, ReopenBringsClosedSheetsBackMostRecentFirstWithTheirBytes) {
  // Bytes a text editor would not keep as they are: LF alone, invalid UTF-8.
  const std::string a = "alpha\nlines\r\n";
  const std::string b = std::string("bravo \xFF\xFE bytes");
  TForm1& f = StartWith({"zero", a, b, "three"}, 1);
  CloseShown();  // sheet 1 (a); b becomes sheet 1
  ASSERT_EQ(MemoText(), b);
  CloseShown();  // b; "three" becomes sheet 1
  ASSERT_EQ(f.TabControl1->Tabs.Count(), 2);
  ASSERT_TRUE(std::filesystem::exists(Trashed("1.pnb")));
  ASSERT_TRUE(std::filesystem::exists(Trashed("1.2.pnb")));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 3);
  EXPECT_EQ(form->CurrentSheet, 2);
  EXPECT_EQ(f.TabControl1->TabIndex(), 2);
  EXPECT_EQ(ReadBytes(Sheet(2)), b) << "the last closed first, byte for byte";
  EXPECT_EQ(MemoText(), b);
  EXPECT_FALSE(std::filesystem::exists(Trashed("1.2.pnb"))) << "the trash no longer holds it";
  EXPECT_FALSE(std::filesystem::exists(TrashInfo("1.2.pnb")));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 4);
  EXPECT_EQ(form->CurrentSheet, 3);
  EXPECT_EQ(ReadBytes(Sheet(3)), a);
  EXPECT_FALSE(std::filesystem::exists(Trashed("1.pnb")));
  EXPECT_FALSE(std::filesystem::exists(TrashInfo("1.pnb")));
  EXPECT_EQ(ReadBytes(Sheet(2)), b) << "the sheet shown before was stored unchanged";

  // Nothing left: the key does nothing.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 4);
  EXPECT_EQ(ReadBytes(Sheet(0)), "zero");
  EXPECT_EQ(ReadBytes(Sheet(1)), "three");
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(FindReopen, ReopenAfterClosingTheOnlySheetAddsItAsANewSheet) {
  TForm1& f = StartWith({"the only note"}, 0);
  CloseShown();
  ASSERT_EQ(MemoText(), "");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(ReadBytes(Sheet(1)), "the only note");
  EXPECT_EQ(ReadBytes(Sheet(0)), "");
}

TEST_F(FindReopen, ReopenSkipsASheetNoLongerInTheTrash) {
  TForm1& f = StartWith({"zero", "one", "two"}, 2);
  CloseShown();  // "two" (sheet 2)
  CloseShown();  // "one" (sheet 1)
  // The user restores "one" with the file manager, and a stranger's file
  // later takes its name in the trash.
  std::filesystem::remove(Trashed("1.pnb"));
  WriteBytes(Trashed("1.pnb"), "someone else's");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  EXPECT_EQ(ReadBytes(Sheet(1)), "two");
  EXPECT_EQ(ReadBytes(Trashed("1.pnb")), "someone else's");
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(FindReopen, CloseTellsItsKeysInItsTooltip) {
  TForm1& f = StartWith({"x"}, 0);
  EXPECT_EQ(f.Button2->toolTip(), QStringLiteral("Close sheet (Ctrl+W); reopen with Ctrl+Shift+T"));
  EXPECT_NE(f.FindBar1->Field()->toolTip().indexOf(QStringLiteral("Ctrl+F")), -1);
  EXPECT_NE(f.TabControl1->toolTip().indexOf(QStringLiteral("Ctrl+F")), -1) << "where it shows before Ctrl+F";
}

}  // namespace
