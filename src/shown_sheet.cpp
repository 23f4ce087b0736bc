// TForm1 and the shown sheet's file: another program's change is noticed and
// never overwritten unseen, a sheet file this program did not write or read is
// never emptied, and the stores' failures are shown without a modal box.
//
// What is on disk is compared with what this program last read or wrote there
// (sheet_stamps.h) before every store of the shown sheet, the autosave's
// included, and whenever the watch reports a change:
// - the same, or deleted elsewhere: the store goes ahead (a deleted sheet is
//   written again, so nothing typed is lost);
// - changed, nothing typed here since: the editor takes the new text, caret
//   and scroll kept where they can be; no store writes the old text back;
// - changed, and typed here too: the other program's file becomes a new sheet
//   at the end of the tabs, and this program's text is stored as the sheet.
//   Both stay in sight (a tab, and a notice); the trash would hide one of
//   them, and may not take it at all on some filesystems.
#include <QAccessible>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <atomic>
#include <cstring>

#include "TApplication.h"
#include "pindoble_d2_main.h"
#include "sheet_files.h"
#include "sheet_stamps.h"
#include "sheet_watch.h"

namespace {

// Every store and load of the shown sheet takes a number; an autosave's
// outcome counts only while no later one has been taken.
std::uint64_t g_generation = 0;

QString SheetName(std::int32_t n) { return QString::number(n); }

}  // namespace

void AddTabsForUncountedSheets(TTabControl* tabs) {
  while (tabs->Tabs.Count() < kMaxTabCount && SheetFileExists(tabs->Tabs.Count()))
    tabs->Tabs.Add(QString::number(tabs->Tabs.Count()));
}

void TForm1::NewStoreGeneration() { ++g_generation; }

void TForm1::WatchShownSheet() {
  if (!sheetWatch_) return;
  try {
    sheetWatch_->Watch(SheetPath(CurrentSheet));
  } catch (const std::exception&) {
    sheetWatch_->Watch({});  // no notes folder to watch
  }
}

// New: the new sheet takes the next number. A file already there (restored
// from the trash, or typed into under a hand-edited number) is that sheet's
// text and is shown, never emptied. False when it took over such a file.
bool TForm1::AddSheet() {
  StoreShownSheet();
  TabControl1->Tabs.Add(QString::number(TabControl1->Tabs.Count()));
  SelectSheet(TabControl1->Tabs.Count() - 1);
  Memo1->setFocus();
  ++g_generation;
  if (SheetFileExists(CurrentSheet)) {
    LoadShownSheet();
    AddTabsForUncountedSheets(TabControl1);
    return false;
  }
  Memo1->Lines.Clear();
  ShownSheetUnread = false;
  WriteTextFile(SheetPath(CurrentSheet), Memo1->Lines.Text());
  return true;
}

// Before a store of the shown sheet from the main thread. False: the file holds
// another program's text and nothing was typed here since, so it stays.
bool TForm1::ClearWayForStore() {
  WaitForSheetStores();
  const std::string path = SheetPath(CurrentSheet);
  if (CompareWithDisk(path) != DiskChange::Changed) return true;
  if (!Memo1->document()->isModified()) return false;
  if (KeepTheirsAsNewSheet()) return true;
  throw EFileError("Cannot create file \"" + path +
                   "\". Another program changed it, and its text could not be kept as a sheet of its own.");
}

bool TForm1::KeepTheirsAsNewSheet() {
  AddTabsForUncountedSheets(TabControl1);
  const std::int32_t theirs = TabControl1->Tabs.Count();
  const std::int32_t ours = CurrentSheet;
  if (!RenameSheetFile(ours, theirs)) {
    if (!SheetFileExists(ours)) return true;  // gone meanwhile: nothing to keep
    storeMark_->ShowNotSaved(ours, QStringLiteral("another program changed its file"));
    return false;
  }
  while (TabControl1->Tabs.Count() <= theirs) TabControl1->Tabs.Add(QString::number(TabControl1->Tabs.Count()));
  storeMark_->ShowNotice(
      QStringLiteral("Sheet %1 changed elsewhere: that text is sheet %2").arg(SheetName(ours), SheetName(theirs)),
      QStringLiteral("Sheet %1 was changed by another program while you edited it. Your text stays in sheet %1; "
                     "the other program's text is now sheet %2.")
          .arg(SheetName(ours), SheetName(theirs)));
  return true;
}

// The editor takes the file's new text; the caret and the scroll stay where
// they were as far as the new text reaches.
void TForm1::ReloadShownSheet() {
  const QTextCursor before = Memo1->textCursor();
  const int anchor = before.anchor();
  const int position = before.position();
  const int vertical = Memo1->verticalScrollBar()->value();
  const int horizontal = Memo1->horizontalScrollBar()->value();
  const bool focused = Memo1->hasFocus();
  try {
    LoadShownSheet();
  } catch (const std::exception&) {
    return;  // unreadable: kept from being stored over until the user edits
  }
  ++g_generation;
  const int end = Memo1->document()->characterCount() - 1;
  QTextCursor after(Memo1->document());
  after.setPosition(std::clamp(anchor, 0, end));
  after.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
  Memo1->setTextCursor(after);
  Memo1->verticalScrollBar()->setValue(vertical);
  Memo1->horizontalScrollBar()->setValue(horizontal);
  if (focused) Memo1->setFocus();
  storeMark_->ClearNotSaved();
}

// From the watch, once the program is idle, and after every autosave.
void TForm1::CheckShownSheet() {
  std::string path;
  try {
    path = SheetPath(CurrentSheet);
  } catch (const std::exception&) {
    return;
  }
  // A store under way checks right before it writes, and calls here after.
  if (SheetStorePending(path) || Memo1->Lines.SnapshotPending()) return;
  if (CompareWithDisk(path) != DiskChange::Changed) return;
  if (!Memo1->document()->isModified()) {
    ReloadShownSheet();
    return;
  }
  try {
    if (KeepTheirsAsNewSheet()) AutosaveDue();
  } catch (const std::exception&) {
    // Tried again at the next check or store.
  }
}

// The autosave's store: the copy is taken; the write goes to the store thread,
// which looks at the file once more right before it writes.
void TForm1::QueueShownSheetStore(std::function<std::string()> bytes) {
  const std::int32_t sheet = CurrentSheet;
  const std::string path = SheetPath(sheet);
  if (!SheetStorePending(path) && CompareWithDisk(path) == DiskChange::Changed && !KeepTheirsAsNewSheet())
    return;  // the edit stays unstored; the "not saved" mark says so
  const std::uint64_t generation = ++g_generation;
  QueueSheetStore(path, std::move(bytes), [generation, sheet](StoreOutcome outcome, int error) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [=] {
          if (Form1) Form1->ShownSheetStoreDone(generation, sheet, outcome, error);
        },
        Qt::QueuedConnection);
  });
  Memo1->document()->setModified(false);
  ShownSheetUnread = false;
}

void TForm1::ShownSheetStoreDone(std::uint64_t generation, std::int32_t sheet, StoreOutcome outcome, int error) {
  if (generation != g_generation || sheet != CurrentSheet) return;  // a later store or load decides
  switch (outcome) {
    case StoreOutcome::Dropped:
      return;
    case StoreOutcome::Stored:
      storeMark_->ClearNotSaved();
      break;
    case StoreOutcome::Failed:
      // Kept as an edit: stored again shortly, and at every change.
      storeMark_->ShowNotSaved(sheet, QString::fromLocal8Bit(strerror(error)));
      Memo1->document()->setModified(true);
      autosaveDeadline_.start();
      return;
    case StoreOutcome::Refused:
      // Another program wrote the file after the copy was taken.
      Memo1->document()->setModified(true);
      break;
  }
  TApplication::WhenIdle(this, [this] { CheckShownSheet(); });
}

// Just before a dialog or box opens: what was typed is stored now, not when
// the modal ends. Never in the middle of Close, whose renumbering may have
// given the shown sheet's number to another sheet.
void TForm1::StoreBeforeModal() {
  if (ClosingSheet || !Memo1->document()->isModified()) return;
  autosavePause_.stop();
  autosaveDeadline_.stop();
  Memo1->Lines.CancelSnapshot();
  QueueShownSheetStore(Memo1->Lines.Snapshot());
}
