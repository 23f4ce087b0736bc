// Sheet tabs: switching by the user's selection, New and Close with
// the renumbering of the sheet files, and every way a step can fail.
#include <sys/stat.h>
#include <unistd.h>

#include <QTest>
#include <map>
#include <optional>

#include "app_test_support.h"
#include "sheet_stores.h"

namespace {

std::string SheetText(int n) { return "sheet " + std::to_string(n); }

// The text of a sheet file, or nullopt when there is none.
std::optional<std::string> SheetFile(int n) {
  if (!std::filesystem::is_regular_file(SheetPath(n))) return std::nullopt;
  return ReadBytes(SheetPath(n));
}

const QString kReorderMessage =
    QStringLiteral("Something went wrong with reordering your notes.") + QChar(0x0A) + QChar(0x0D) +
    QStringLiteral("Some data might be lost.");

class Tabs : public AppTest {
 protected:
  // Keep on, `count` sheets "sheet k" in their files, sheet `shown` selected.
  TForm1& StartWithSheets(int count, int shown) {
    Settings("tabcount=" + std::to_string(count) + "\r\ntabnum=" + std::to_string(shown) + "\r\n");
    for (int n = 0; n < count; ++n) WriteBytes(Sheet(n), SheetText(n));
    TForm1& f = Start();
    Show();
    return f;
  }

  std::vector<QString> Captions() const {
    std::vector<QString> captions;
    for (int i = 0; i < form->TabControl1->Tabs.Count(); ++i) captions.push_back(form->TabControl1->Tabs[i]);
    return captions;
  }
  static std::vector<QString> Numbered(int count) {
    std::vector<QString> captions;
    for (int i = 0; i < count; ++i) captions.push_back(QString::number(i));
    return captions;
  }

  // The user's click on a tab of the strip's one row, as the mouse gives it.
  void ClickTab(int index) {
    TTabControl* strip = form->TabControl1;
    ASSERT_EQ(strip->RowCount(), 1);
    const int w = strip->TabWidth();
    const int h = strip->TabHeight();
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(2 + index * w + w / 2, strip->DisplayRect().top() - h + h / 2));
  }

  // Types at the end of the editor's text, as the user does.
  void Type(const QString& text) {
    form->Memo1->moveCursor(QTextCursor::End);
    form->Memo1->insertPlainText(text);
  }

  std::string CannotOpen(int n, const char* reason) const {
    return "Cannot open file \"" + SheetPath(n) + "\". " + reason + ".";
  }
};

TEST_F(Tabs, NewFromAFirstStartStoresTheHelpTextAndAddsAnEmptySheet) {
  TForm1& f = Start();
  ASSERT_FALSE(std::filesystem::exists(Sheet(0)));
  f.Button1->click();
  EXPECT_EQ(ReadBytes(Sheet(0)), kHelpText);
  EXPECT_EQ(Captions(), Numbered(2));
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(Sheet(1)));
  EXPECT_EQ(std::filesystem::file_size(Sheet(1)), 0u);
  EXPECT_EQ(MemoText(), "");
  EXPECT_FALSE(std::filesystem::exists(Sheet(2)));
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(Tabs, NewStoresTheEditedSheetAndAddsATabAtTheEnd) {
  TForm1& f = StartWithSheets(3, 1);
  Type(QStringLiteral(" edited"));
  f.Button1->click();
  EXPECT_EQ(ReadBytes(Sheet(1)), "sheet 1 edited");
  EXPECT_EQ(Captions(), Numbered(4));
  EXPECT_EQ(f.TabControl1->TabIndex(), 3);
  EXPECT_EQ(form->CurrentSheet, 3);
  EXPECT_EQ(ReadBytes(Sheet(3)), "");
  EXPECT_EQ(ReadBytes(Sheet(2)), "sheet 2");
  EXPECT_FALSE(f.Memo1->document()->isModified());
}

TEST_F(Tabs, NewWhoseFirstStoreFailsChangesNothing) {
  TForm1& f = StartWithSheets(2, 1);
  Type(QStringLiteral("!"));
  chmod(SheetPath(1).c_str(), 0444);  // read-only: refused even for root
  f.Button1->click();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(),
            "Cannot create file \"" + SheetPath(1) + "\". Permission denied.");
  EXPECT_EQ(Captions(), Numbered(2));
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "sheet 1!");
  EXPECT_FALSE(std::filesystem::exists(Sheet(2)));
}

TEST_F(Tabs, ClickOnTheSelectedTabWritesAndReadsNothing) {
  TForm1& f = StartWithSheets(3, 1);
  Type(QStringLiteral(" edited"));
  // Changed from outside: a read would bring this text into the editor.
  WriteBytes(Sheet(1), "changed outside");
  const auto before = SheetStamps(5);
  ClickTab(1);
  QApplication::processEvents();
  EXPECT_EQ(SheetStamps(5), before);
  EXPECT_EQ(MemoText(), "sheet 1 edited");
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_TRUE(dialogs.errors.empty());
}

struct SwitchCase {
  int count;
  int from;
  int to;
  bool byKey;  // the arrow keys while the strip has the focus instead of a click
};

class Switch : public Tabs, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(Switch, StoresTheShownSheetUnderItsNumberAndLoadsTheSelectedOne) {
  const SwitchCase c = GetParam();
  TForm1& f = StartWithSheets(c.count, c.from);
  Type(QStringLiteral("\nedited ") + QString::number(c.from));
  if (c.byKey) {
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    f.TabControl1->setFocus();
    ASSERT_TRUE(f.TabControl1->hasFocus());
    QTest::keyClick(f.TabControl1, c.to > c.from ? Qt::Key_Right : Qt::Key_Left);
  } else {
    ClickTab(c.to);
  }
  EXPECT_EQ(ReadBytes(Sheet(c.from)), SheetText(c.from) + "\r\nedited " + std::to_string(c.from));
  EXPECT_EQ(f.TabControl1->TabIndex(), c.to);
  EXPECT_EQ(form->CurrentSheet, c.to);
  EXPECT_EQ(MemoText(), SheetText(c.to));
  EXPECT_FALSE(f.Memo1->document()->isModified());
  for (int n = 0; n < c.count; ++n)
    if (n != c.from) {
      EXPECT_EQ(ReadBytes(Sheet(n)), SheetText(n)) << n;
    }
  EXPECT_TRUE(dialogs.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Tabs, Switch,
                         ::testing::Values(SwitchCase{3, 2, 0, false}, SwitchCase{4, 0, 3, false},
                                           SwitchCase{4, 1, 2, false}, SwitchCase{3, 1, 2, true},
                                           SwitchCase{3, 1, 0, true}));

// Its file holds its text already: written anew it would only cost a flush.
TEST_F(Tabs, SwitchLeavesTheFileOfAnUnchangedSheetAlone) {
  TForm1& f = StartWithSheets(2, 0);
  const auto before = SheetStamps(0);
  ClickTab(1);
  EXPECT_EQ(SheetStamps(0), before);
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0");
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
}

TEST_F(Tabs, SwitchToASheetDeletedFromOutsideKeepsTheEditorText) {
  TForm1& f = StartWithSheets(3, 0);
  Type(QStringLiteral("+"));
  std::filesystem::remove(Sheet(2));
  ClickTab(2);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(), CannotOpen(2, "No such file or directory"));
  EXPECT_EQ(dialogs.captions.back(), TApplication::Title());
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0+");
  EXPECT_EQ(MemoText(), "sheet 0+");
  EXPECT_EQ(f.TabControl1->TabIndex(), 2);
  EXPECT_EQ(form->CurrentSheet, 2);
  // The text of sheet 0 is not stored as sheet 2 when the user moves on untouched.
  ClickTab(1);
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(Sheet(2)));
  EXPECT_EQ(MemoText(), "sheet 1");
  EXPECT_EQ(form->CurrentSheet, 1);
}

TEST_F(Tabs, SwitchWhoseStoreFailsKeepsSheetAndTextAndStoresAgainNextTime) {
  TForm1& f = StartWithSheets(3, 1);
  Type(QStringLiteral("+"));
  chmod(SheetPath(1).c_str(), 0444);
  ClickTab(0);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot create file \"" + SheetPath(1) + "\". Permission denied.");
  EXPECT_EQ(f.TabControl1->TabIndex(), 0);  // the strip shows the new selection
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "sheet 1+");
  chmod(SheetPath(1).c_str(), 0644);
  ClickTab(2);
  EXPECT_EQ(ReadBytes(Sheet(1)), "sheet 1+");
  EXPECT_EQ(MemoText(), "sheet 2");
  EXPECT_EQ(form->CurrentSheet, 2);
}

struct CloseCase {
  const char* name;
  int count;
  int selected;
  std::vector<std::optional<std::string>> files;  // sheet files 0.. after the Close
  int selectedAfter;
  std::string shown;
};

class Close : public Tabs, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(Close, RenumbersTheSheetFilesAndShowsTheSheetInThatPlace) {
  const CloseCase& c = GetParam();
  TForm1& f = StartWithSheets(c.count, c.selected);
  Type(QStringLiteral(" typed"));  // no sheet file keeps it: it goes with the closed sheet
  f.Button2->click();
  EXPECT_FALSE(form->ClosingSheet);
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  for (std::size_t n = 0; n < c.files.size(); ++n) EXPECT_EQ(SheetFile(static_cast<int>(n)), c.files[n]) << n;
  // The closed sheet is in the trash as the editor showed it, with the entry
  // a file manager restores it by.
  const std::string trashed = std::to_string(c.selected) + ".pnb";
  EXPECT_EQ(ReadBytes(Trashed(trashed)), SheetText(c.selected) + " typed");
  EXPECT_NE(ReadBytes(TrashInfo(trashed)).find("\nPath=" + SheetPath(c.selected) + "\n"), std::string::npos);
  EXPECT_EQ(Captions(), Numbered(std::max(1, c.count - 1)));
  EXPECT_EQ(f.TabControl1->TabIndex(), c.selectedAfter);
  EXPECT_EQ(form->CurrentSheet, c.selectedAfter);
  EXPECT_EQ(MemoText(), c.shown);
  EXPECT_FALSE(f.Memo1->document()->isModified());

  // The editor's text now belongs to the selected sheet: the next switch stores it there.
  if (f.TabControl1->Tabs.Count() < 2) return;
  Type(QStringLiteral("+"));
  const int other = c.selectedAfter == 0 ? 1 : 0;
  const std::optional<std::string> otherText = SheetFile(other);
  ClickTab(other);
  EXPECT_EQ(SheetFile(c.selectedAfter), c.shown + "+");
  EXPECT_EQ(MemoText(), otherText.value_or("<none>"));
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, Close,
    ::testing::Values(CloseCase{"Middle", 4, 1, {"sheet 0", "sheet 2", "sheet 3", std::nullopt}, 1, "sheet 2"},
                      CloseCase{"Last", 3, 2, {"sheet 0", "sheet 1", std::nullopt}, 1, "sheet 1"},
                      CloseCase{"Only", 1, 0, {"", std::nullopt}, 0, ""},
                      CloseCase{"FirstOfTwo", 2, 0, {"sheet 1", std::nullopt}, 0, "sheet 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tabs, CloseOfTheOnlySheetFromAFirstStartEmptiesSheetZero) {
  TForm1& f = Start();
  f.Button2->click();
  EXPECT_FALSE(std::filesystem::exists(Trashed("0.pnb"))) << "the help text is no note to keep";
  EXPECT_EQ(MemoText(), "");
  ASSERT_TRUE(std::filesystem::is_regular_file(Sheet(0)));
  EXPECT_EQ(std::filesystem::file_size(Sheet(0)), 0u);
  EXPECT_EQ(Captions(), Numbered(1));
  EXPECT_EQ(f.TabControl1->TabIndex(), 0);
  EXPECT_EQ(form->CurrentSheet, 0);
  EXPECT_FALSE(form->ClosingSheet);
}

// A seam whose message box looks at the program while it is shown, and tries
// a tab change meanwhile.
class WatchingDialogs : public ScriptedDialogs {
 public:
  std::vector<bool> closingSeen;
  std::function<void()> whileShown;
  void MessageBox(const QString& caption, const QString& text) override {
    closingSeen.push_back(Form1->ClosingSheet);
    if (whileShown) whileShown();
    ScriptedDialogs::MessageBox(caption, text);
  }
};

struct RenameCase {
  const char* name;
  int count;
  int selected;
  std::function<void()> fixture;
  std::size_t messages;
  std::vector<std::optional<std::string>> files;  // sheet files 0.. after the Close
  std::string shown;
  std::vector<std::pair<int, const char*>> openErrors;  // "Cannot open file" of sheet, reason
};

class CloseRename : public Tabs, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(CloseRename, ShowsTheMessageOnceForEachFailedRenameAndGoesOn) {
  const RenameCase& c = GetParam();
  WatchingDialogs watching;
  TApplication::SetDialogs(&watching);
  Settings("tabcount=" + std::to_string(c.count) + "\r\ntabnum=" + std::to_string(c.selected) + "\r\n");
  for (int n = 0; n < c.count; ++n) WriteBytes(Sheet(n), SheetText(n));
  TForm1& f = Start();
  Show();
  // While the program runs: a start would close the gap.
  c.fixture();
  const std::string shownBefore = MemoText();
  const int sheetBefore = form->CurrentSheet;
  watching.whileShown = [&] {
    // A tab change raised while the box is up does nothing at all.
    const auto before = SheetStamps(c.count);
    f.TabControl1Change(f.TabControl1);
    EXPECT_EQ(form->CurrentSheet, sheetBefore);
    EXPECT_EQ(MemoText(), shownBefore);
    EXPECT_EQ(SheetStamps(c.count), before);
  };
  f.Button2->click();

  ASSERT_EQ(watching.messages.size(), c.messages);
  for (const QString& m : watching.messages) EXPECT_EQ(m, kReorderMessage);
  EXPECT_EQ(watching.closingSeen, std::vector<bool>(c.messages, true));
  for (const QString& caption : watching.captions) EXPECT_EQ(caption, QStringLiteral("pindoble"));
  ASSERT_EQ(watching.errors.size(), c.openErrors.size());
  for (std::size_t i = 0; i < c.openErrors.size(); ++i)
    EXPECT_EQ(watching.errors[i].toStdString(), CannotOpen(c.openErrors[i].first, c.openErrors[i].second));
  EXPECT_FALSE(form->ClosingSheet);
  for (std::size_t n = 0; n < c.files.size(); ++n) EXPECT_EQ(SheetFile(static_cast<int>(n)), c.files[n]) << n;
  EXPECT_EQ(Captions(), Numbered(c.count - 1));
  EXPECT_EQ(f.TabControl1->TabIndex(), c.selected);
  EXPECT_EQ(form->CurrentSheet, c.selected);
  EXPECT_EQ(MemoText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, CloseRename,
    ::testing::Values(
        // Sheet 2's file is missing: its one rename fails, the later ones go through.
        RenameCase{"MissingFile", 5, 0, [] { std::filesystem::remove(SheetPath(2)); }, 1,
                   {"sheet 1", std::nullopt, "sheet 3", "sheet 4", std::nullopt}, "sheet 1", {}},
        // The closed sheet's place holds a folder that cannot be deleted: every rename fails.
        RenameCase{"UndeletableClosedSheet", 5, 1,
                   [] {
                     std::filesystem::remove(SheetPath(1));
                     std::filesystem::create_directory(SheetPath(1));
                     WriteBytes(SheetPath(1) + "/inside", "x");
                   },
                   3, {"sheet 0", std::nullopt, "sheet 2", "sheet 3", "sheet 4"}, "sheet 1",
                   {{1, "Is a directory"}}}),  // the final load meets the folder
    [](const auto& info) { return std::string(info.param.name); });

struct FailedLoadCase {
  const char* name;
  int count;
  int selected;
  int broken;            // the sheet whose file the fixture breaks
  bool unreadable;       // a file that exists but cannot be read, else a missing file
  bool edited;           // the user types after the failed load
};

class CloseFinalLoadFails : public Tabs, public ::testing::WithParamInterface<FailedLoadCase> {};

// The sheet in the closed one's place is selected and named by CurrentSheet
// before it is loaded, so the tab shows where the user now is; when the load
// fails, the editor still holds another text, and storing it would overwrite
// a note the user never saw: only an edit makes the editor's text that
// sheet's.
TEST_P(CloseFinalLoadFails, SelectsThatSheetAndDoesNotStoreOverItUnlessEdited) {
  const FailedLoadCase& c = GetParam();
  Settings("tabcount=" + std::to_string(c.count) + "\r\ntabnum=" + std::to_string(c.selected) + "\r\n");
  for (int n = 0; n < c.count; ++n) WriteBytes(Sheet(n), SheetText(n));
  TForm1& f = Start();
  Show();
  // While the program runs: a start would close the gap.
  std::filesystem::remove(Sheet(c.broken));
  if (c.unreadable) {
    ASSERT_EQ(symlink("/proc/self/mem", SheetPath(c.broken).c_str()), 0);
  }
  f.Button2->click();

  const int after = std::min(c.selected, c.count - 2);
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(),
            CannotOpen(after, c.unreadable ? "Input/output error" : "No such file or directory"));
  // A missing file that Close had to move fails its rename as well.
  EXPECT_EQ(dialogs.messages.size(), c.broken > c.selected && !c.unreadable ? 1u : 0u);
  EXPECT_FALSE(form->ClosingSheet);
  EXPECT_EQ(Captions(), Numbered(c.count - 1));
  EXPECT_EQ(f.TabControl1->TabIndex(), after);
  EXPECT_EQ(form->CurrentSheet, after);
  EXPECT_EQ(MemoText(), SheetText(c.selected));  // the closed sheet's text stays in the editor
  EXPECT_TRUE(form->ShownSheetUnread());

  if (c.edited) Type(QStringLiteral(" typed"));
  const int other = after == 0 ? 1 : 0;
  ClickTab(other);
  EXPECT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(form->CurrentSheet, other);
  EXPECT_EQ(MemoText(), SheetText(other));
  if (c.edited) {
    EXPECT_EQ(SheetFile(after), SheetText(c.selected) + " typed");
  } else if (c.unreadable) {
    EXPECT_TRUE(std::filesystem::is_symlink(Sheet(after)));
  } else {
    EXPECT_FALSE(std::filesystem::exists(Sheet(after)));
  }
  // At exit too, nothing untouched is stored over it.
  ASSERT_TRUE(AppTest::Close());
  if (!c.edited && !c.unreadable) {
    EXPECT_EQ(SheetFile(other), SheetText(other));
    EXPECT_FALSE(std::filesystem::exists(Sheet(after)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, CloseFinalLoadFails,
    ::testing::Values(FailedLoadCase{"LastMissing", 3, 2, 1, false, false},
                      FailedLoadCase{"LastMissingEdited", 3, 2, 1, false, true},
                      FailedLoadCase{"LastUnreadable", 3, 2, 1, true, false},
                      // sheet 2 moves into the closed sheet 1's place, then fails to load
                      FailedLoadCase{"MiddleUnreadable", 4, 1, 2, true, false},
                      FailedLoadCase{"MiddleMissingEdited", 4, 1, 2, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With no tab selected (a hand-edited tabnum that names no sheet file), no
// sheet is the one the user means, so Close closes nothing (a guess would put
// a note in the trash unasked); it only clears ClosingSheet.
TEST_F(Tabs, CloseWithNoTabSelectedDoesNothing) {
  Settings("tabcount=3\r\ntabnum=7\r\n");
  for (int n = 0; n < 3; ++n) WriteBytes(Sheet(n), SheetText(n));
  TForm1& f = Start();
  ASSERT_EQ(f.TabControl1->TabIndex(), -1);
  ASSERT_EQ(MemoText(), kHelpText);
  Type(QStringLiteral("+"));
  const auto before = SheetStamps(8);
  f.Button2->click();
  EXPECT_EQ(SheetStamps(8), before);
  EXPECT_EQ(Captions(), Numbered(3));
  EXPECT_EQ(f.TabControl1->TabIndex(), -1);
  EXPECT_EQ(form->CurrentSheet, 7);
  EXPECT_EQ(MemoText(), std::string(kHelpText) + "+");
  EXPECT_FALSE(form->ClosingSheet);
  EXPECT_TRUE(dialogs.errors.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(Tabs, ClosingSheetIsClearedWhenTheSingleSheetCannotBeStored) {
  TForm1& f = StartWithSheets(1, 0);
  chmod(SheetPath(0).c_str(), 0444);
  f.Button2->click();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot create file \"" + SheetPath(0) + "\". Permission denied.");
  EXPECT_FALSE(form->ClosingSheet);
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0");
}

// The editor sits 24 pixels below the strip's top, as the form places it, for
// as long as the tab rows end 4 pixels above that; taller or more rows push it
// down to 4 pixels below the last row. Its other edges keep 6, 6 and 5.
TEST_F(Tabs, EditorKeepsItsTopUntilTheTabRowsNeedTheRoom) {
  struct Case {
    const char* name;
    int font;
    int sheets;  // a 320-pixel window holds 13 tabs a row
    bool pushedDown;
  };
  const Case cases[] = {
      {"default font", 7, 1, false},
      {"9 points", 9, 1, false},
      {"two rows at 7 points", 7, 14, true},
      {"14 points", 14, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings("font=" + std::to_string(c.font) + "\r\ntabcount=" + std::to_string(c.sheets) + "\r\n");
    TForm1& f = Start();
    Show();
    const TTabControl* strip = f.TabControl1;
    const QRect memo = f.Memo1->geometry();
    // The strip's rows start 2 pixels below its top.
    const int rowsEnd = 2 + strip->RowCount() * strip->TabHeight();
    EXPECT_EQ(memo.top(), c.pushedDown ? rowsEnd + 4 : 24) << "rows end at " << rowsEnd;
    EXPECT_GE(memo.top(), rowsEnd + 4);
    EXPECT_EQ(memo.left(), 6);
    EXPECT_EQ(strip->width() - memo.right() - 1, 6);
    EXPECT_EQ(strip->height() - memo.bottom() - 1, 5);
  }
}

// A switch away from a sheet stores it only when its file would change: a
// sheet as read, as last stored or autosaved, or typed into and undone is not
// written again; one read with other line breaks, or changed, is.
TEST_F(Tabs, ASwitchRewritesASheetOnlyWhenItsFileWouldChange) {
  struct Case {
    const char* name;
    std::string file;                        // sheet 1's bytes at the start
    std::function<void()> meanwhile;         // what the user does on sheet 1
    bool written;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"as read", "sheet 1", [] {}, false, "sheet 1"},
      {"typed and undone", "sheet 1",
       [this] {
         Type(QStringLiteral("x"));
         form->Memo1->undo();
       },
       false, "sheet 1"},
      {"autosaved", "sheet 1",
       [this] {
         Type(QStringLiteral(" typed"));
         form->AutosaveShownSheet();
         WaitForSheetStores();
         QApplication::processEvents();
       },
       false, "sheet 1 typed"},
      {"lone line feeds", "a\nb", [] {}, true, "a\r\nb"},
      {"typed", "sheet 1", [this] { Type(QStringLiteral("!")); }, true, "sheet 1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TForm1& f = StartWithSheets(3, 1);
    WriteBytes(Sheet(1), c.file);
    f.TabControl1->UserSelectTab(0);
    f.TabControl1->UserSelectTab(1);  // read as the case has it
    c.meanwhile();
    const FileStamp before = SheetStamps(1).at(1);
    f.TabControl1->UserSelectTab(2);
    EXPECT_EQ(SheetStamps(1).at(1) == before, !c.written);
    EXPECT_EQ(ReadBytes(Sheet(1)), c.after);
    EXPECT_EQ(MemoText(), "sheet 2");
    EXPECT_TRUE(dialogs.errors.empty());
    form.reset();
  }
}

}  // namespace
