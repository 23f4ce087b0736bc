// Before every store of the shown sheet, the autosave's included, and whenever
// the watch reports a change, what is on disk is compared with what this
// program last read or wrote there (sheet_stamps.h):
// - the same, or deleted elsewhere: the store goes ahead (a deleted sheet is
//   written again, so nothing typed is lost);
// - changed, nothing typed here since: the editor takes the new text, caret
//   and scroll kept where they can be; no store writes the old text back;
// - changed, and typed here too: the other program's file becomes a new sheet
//   at the end of the tabs, and this program's text is stored as the sheet.
//   Both stay in sight (a tab, and a notice); the trash would hide one of
//   them, and may not take it at all on some filesystems.
#include "shown_sheet.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <utility>

#include "TApplication.h"
#include "TMemo.h"
#include "TTabControl.h"
#include "autosave.h"
#include "file_error.h"
#include "sheet_files.h"
#include "sheet_history.h"
#include "sheet_paths.h"
#include "sheet_stamps.h"
#include "sheet_watch.h"

namespace {

QString SheetName(std::int32_t n) { return QString::number(n); }

}  // namespace

ShownSheet::ShownSheet(QWidget* window, TMemo* editor, TTabControl* tabs, const std::int32_t& current,
                       Autosave& autosave)
    : QObject(window), editor_(editor), tabs_(tabs), current_(current), autosave_(autosave) {
  watch_ = new ShownSheetWatch(window, [this] { TApplication::WhenIdle(this, [this] { Check(); }); });
  mark_ = new StoreMark(tabs);
  connect(editor->document(), &QTextDocument::contentsChanged, this, [this] {
    ++edits_;
    asInFile_.clear();
  });
}

// Text that is not the sheet's own (see Unread) is stored only once the user edits it.
void ShownSheet::Store() { StoreText(false); }

void ShownSheet::StoreRestored() {
  editor_->document()->setModified(true);
  StoreText(true);
}

// The text a store replaces goes to the history on the store thread, which
// the write waits for: only when there is something new to store.
void ShownSheet::StoreText(bool restored) {
  editor_->Lines.CancelSnapshot();  // this store holds the newest text
  if (unread_ && !editor_->document()->isModified()) return;
  ++generation_;
  try {
    const std::string path = SheetPath(current_);
    // Nothing typed since the file was read or written: no text to encode,
    // nothing to write (a switch away from a large sheet costs nothing).
    if (!StillAsInFile(path)) {
      // Another program's text, with nothing typed here since, stays.
      if (!ClearWayForStore()) return;
      const auto text = std::make_shared<const std::string>(editor_->Lines.Text());
      if (editor_->document()->isModified()) QueueKeepReplacedText(path, text, restored);
      WriteTextFile(path, *text);
      asInFile_ = path;
    }
  } catch (const std::exception& e) {
    mark_->ShowNotSaved(current_, QString::fromUtf8(e.what()));
    throw;
  }
  unread_ = false;
  editor_->document()->setModified(false);  // nothing left for the autosave
  mark_->ClearNotSaved();
}

// When the file cannot be read or shown (a file the editor cannot hold, no
// memory), the editor's text is kept from being stored over it.
void ShownSheet::Load() {
  ++generation_;
  try {
    const std::string path = SheetPath(current_);
    bool asOnDisk = false;
    editor_->Lines.SetText(ReadTextFile(path, asOnDisk));
    unread_ = false;
    if (asOnDisk) asInFile_ = path;
  } catch (...) {
    asInFile_.clear();
    unread_ = true;
    editor_->document()->setModified(false);
    throw;
  }
}

bool ShownSheet::LoadIfFileExists() {
  if (!SheetFileExists(current_)) return false;
  Load();
  return true;
}

void ShownSheet::StartEmpty() {
  ++generation_;
  RetireSheetHistory(current_);  // left by an earlier sheet of this number
  editor_->Lines.Clear();
  unread_ = false;
  const std::string path = SheetPath(current_);
  WriteTextFile(path, editor_->Lines.Text());
  asInFile_ = path;
}

// The help text may become the first text of a sheet that has no file yet,
// but never replaces a sheet's file (one that a failed start does not count,
// say) nor lands under a number no tab shows.
void ShownSheet::GuardHelpText() {
  if (unread_) return;
  const bool tab = current_ >= 0 && current_ < tabs_->Tabs.Count();
  if (tab && !SheetFileExists(current_)) return;
  unread_ = true;
  editor_->document()->setModified(false);
}

void ShownSheet::Watch() {
  try {
    watch_->Watch(SheetPath(current_));
  } catch (const std::exception&) {
    watch_->Watch({});  // no notes folder to watch
  }
}

// Runs only while no handler runs, so the current sheet is the one whose text
// the editor holds. The main thread copies the text, a large one in slices
// between which typing goes on; encoding and writing happen on the background
// thread, in order with every other sheet file operation. A handler's own
// store drops a copy under way, so the copy's store never lands under another
// sheet's number nor after a newer store. A failure shows nothing but the
// mark: the next change stores again, and the handlers' own stores report as
// ever.
void ShownSheet::AutosaveStore() {
  if (held_) return;
  // A copy under way takes every edit up to its last slice.
  if (!editor_->document()->isModified() || editor_->Lines.SnapshotPending()) return;
  const std::int32_t sheet = current_;
  editor_->Lines.SnapshotInSlices([this, sheet](std::function<std::string()> bytes) {
    if (sheet != current_ || !editor_->document()->isModified()) return;
    QueueStore(std::move(bytes));
  });
}

void ShownSheet::StoreBeforeModal() {
  if (!editor_->document()->isModified()) return;
  autosave_.Stop();
  editor_->Lines.CancelSnapshot();
  QueueStore(editor_->Lines.Snapshot());
}

void ShownSheet::AddTabsForUncountedSheets() {
  while (tabs_->Tabs.Count() < kMaxTabCount && SheetFileExists(tabs_->Tabs.Count()))
    tabs_->Tabs.Add(QString::number(tabs_->Tabs.Count()));
}

// So the next New overwrites none and the next exit loses none: files past
// the remembered tabs were left by a session that never reached its exit (a
// crash, a power cut), and a gap among them by a Close cut short, whose
// renumbering is finished here.
void ShownSheet::AddTabsForEverySheetFile(std::int32_t& shown) {
  const std::int32_t files = std::min(CloseSheetNumberGaps(shown), kMaxTabCount);
  while (tabs_->Tabs.Count() < files) tabs_->Tabs.Add(QString::number(tabs_->Tabs.Count()));
}

// Before a store of the shown sheet from the main thread. False: the file holds
// another program's text and nothing was typed here since, so it stays.
bool ShownSheet::ClearWayForStore() {
  WaitForSheetStores();
  const std::string path = SheetPath(current_);
  if (CompareWithDisk(path) != DiskChange::Changed) return true;
  if (!editor_->document()->isModified()) return false;
  if (KeepTheirsAsNewSheet()) return true;
  throw EFileError("Cannot create file \"" + path +
                   "\". Another program changed it, and its text could not be kept as a sheet of its own.");
}

bool ShownSheet::StillAsInFile(const std::string& path) {
  if (unread_ || asInFile_ != path) return false;
  WaitForSheetStores();
  struct stat st {};
  return CompareWithDisk(path) == DiskChange::Same && stat(path.c_str(), &st) == 0;
}

bool ShownSheet::KeepTheirsAsNewSheet() {
  AddTabsForUncountedSheets();
  const std::int32_t theirs = tabs_->Tabs.Count();
  const std::int32_t ours = current_;
  RetireSheetHistory(theirs);  // the history stays with our text
  if (!RenameSheetFile(ours, theirs)) {
    if (!SheetFileExists(ours)) return true;  // gone meanwhile: nothing to keep
    mark_->ShowNotSaved(ours, QStringLiteral("another program changed its file"));
    return false;
  }
  while (tabs_->Tabs.Count() <= theirs) tabs_->Tabs.Add(QString::number(tabs_->Tabs.Count()));
  mark_->ShowNotice(
      QStringLiteral("Sheet %1 changed elsewhere: that text is sheet %2").arg(SheetName(ours), SheetName(theirs)),
      QStringLiteral("Sheet %1 was changed by another program while you edited it. Your text stays in sheet %1; "
                     "the other program's text is now sheet %2.")
          .arg(SheetName(ours), SheetName(theirs)));
  return true;
}

// The editor takes the file's new text; the caret and the scroll stay where
// they were as far as the new text reaches.
void ShownSheet::Reload() {
  const QTextCursor before = editor_->textCursor();
  const int anchor = before.anchor();
  const int position = before.position();
  const int vertical = editor_->verticalScrollBar()->value();
  const int horizontal = editor_->horizontalScrollBar()->value();
  const bool focused = editor_->hasFocus();
  // The text the other program replaced can be got back.
  if (!unread_) QueueHistoryVersion(SheetPath(current_), editor_->Lines.Snapshot());
  try {
    Load();
  } catch (const std::exception&) {
    return;  // unreadable: kept from being stored over until the user edits
  }
  ++generation_;
  const int end = editor_->document()->characterCount() - 1;
  QTextCursor after(editor_->document());
  after.setPosition(std::clamp(anchor, 0, end));
  after.setPosition(std::clamp(position, 0, end), QTextCursor::KeepAnchor);
  editor_->setTextCursor(after);
  editor_->verticalScrollBar()->setValue(vertical);
  editor_->horizontalScrollBar()->setValue(horizontal);
  if (focused) editor_->setFocus();
  mark_->ClearNotSaved();
}

// From the watch, once the program is idle, and after every autosave.
void ShownSheet::Check() {
  if (held_) return;  // checked again when the hold ends
  std::string path;
  try {
    path = SheetPath(current_);
  } catch (const std::exception&) {
    return;
  }
  // A store under way checks right before it writes, and calls here after.
  if (SheetStorePending(path) || editor_->Lines.SnapshotPending()) return;
  if (CompareWithDisk(path) != DiskChange::Changed) return;
  if (!editor_->document()->isModified()) {
    Reload();
    return;
  }
  try {
    if (KeepTheirsAsNewSheet()) autosave_.Due();
  } catch (const std::exception&) {
    // Tried again at the next check or store.
  }
}

// The copy is taken; the write goes to the store thread, which looks at the
// file once more right before it writes.
void ShownSheet::QueueStore(std::function<std::string()> bytes) {
  const std::int32_t sheet = current_;
  const std::string path = SheetPath(sheet);
  if (!SheetStorePending(path) && CompareWithDisk(path) == DiskChange::Changed && !KeepTheirsAsNewSheet())
    return;  // the edit stays unstored; the "not saved" mark says so
  const std::uint64_t generation = ++generation_;
  editsAtQueuedStore_ = edits_;
  QueueSheetStore(path, std::move(bytes), [self = QPointer<ShownSheet>(this), generation, sheet](StoreOutcome outcome, int error) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [=] {
          if (self) self->StoreDone(generation, sheet, outcome, error);
        },
        Qt::QueuedConnection);
  }, [](const std::string& file, const std::string& text) { KeepReplacedText(file, text); });
  editor_->document()->setModified(false);
  unread_ = false;
}

void ShownSheet::Hold(bool held) {
  if (held_ == held) return;
  held_ = held;
  if (!held_) TApplication::WhenIdle(this, [this] { Check(); });
}

void ShownSheet::StoreDone(std::uint64_t generation, std::int32_t sheet, StoreOutcome outcome, int error) {
  if (generation != generation_ || sheet != current_) return;  // a later store or load decides
  switch (outcome) {
    case StoreOutcome::Dropped:
      return;
    case StoreOutcome::Stored:
      mark_->ClearNotSaved();
      // Nothing typed since the copy was taken: the file holds the editor's text.
      if (edits_ == editsAtQueuedStore_) asInFile_ = SheetPath(sheet);
      break;
    case StoreOutcome::Failed:
      // Kept as an edit: stored again shortly, and at every change.
      mark_->ShowNotSaved(sheet, QString::fromLocal8Bit(strerror(error)));
      editor_->document()->setModified(true);
      autosave_.Retry();
      return;
    case StoreOutcome::Refused:
      // Another program wrote the file after the copy was taken.
      editor_->document()->setModified(true);
      break;
  }
  TApplication::WhenIdle(this, [this] { Check(); });
}
