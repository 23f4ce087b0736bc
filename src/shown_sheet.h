// The sheet whose text the editor holds, against its file: what the window
// stores and loads, and when it must not. A sheet file is never truncated or
// replaced unseen, another program's change is noticed, a file this program
// did not read or write is never emptied, and the stores' failures are shown
// without a modal box.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>

#include "sheet_stores.h"

class Autosave;
class ShownSheetWatch;
class StoreMark;
class TMemo;
class TTabControl;
class QWidget;

// More tabs than this are never rebuilt at start (no real use reaches it).
inline constexpr std::int32_t kMaxTabCount = 10000;

class ShownSheet : public QObject {
 public:
  // `current` is the window's number of the sheet whose text `editor` holds;
  // only the window changes it, calling Watch after.
  ShownSheet(QWidget* window, TMemo* editor, TTabControl* tabs, const std::int32_t& current, Autosave& autosave);

  // True while the editor holds text that is not the shown sheet's own: the
  // sheet's file could not be read, or the help text stands where a sheet file
  // exists or under a number outside the tabs. That text is not stored under
  // the sheet's number unless the user edits it.
  bool Unread() const { return unread_; }

  // Stores the editor's text under the shown sheet's number.
  void Store();
  // The editor holds an earlier text of the sheet that the user chose to get
  // back: stored at once, the text it replaces kept in the history.
  void StoreRestored();
  // While held (the user browses the sheet's history in the editor), the
  // autosave stores nothing and another program's change waits.
  void Hold(bool held);
  // Loads the shown sheet's file; should that fail, the editor's text is kept
  // from being stored over it until the user edits.
  void Load();
  // Loads the shown sheet's file if there is one; true when it did.
  bool LoadIfFileExists();
  // A new sheet with no file yet: the editor empties and its file is made.
  void StartEmpty();
  // The help text is no sheet's own: see Unread.
  void GuardHelpText();
  // The shown sheet's file is watched from now on (after every switch).
  void Watch();

  // The autosave's store: copies the edited text (a large one in slices over
  // the next turns of the event loop) and queues its store.
  void AutosaveStore();
  // Just before a dialog or box opens: what was typed is stored now, not when
  // the modal ends.
  void StoreBeforeModal();

  // Crash recovery. Sheet files that follow the last tab without a gap get
  // their tabs (a sheet restored from the trash meanwhile).
  void AddTabsForUncountedSheets();
  // At start, every sheet file gets a tab; `shown` follows its file.
  void AddTabsForEverySheetFile(std::int32_t& shown);

 private:
  void Check();
  void StoreText(bool restored);
  bool ClearWayForStore();
  bool StillAsInFile(const std::string& path);
  bool KeepTheirsAsNewSheet();
  void Reload();
  void QueueStore(std::function<std::string()> bytes);
  void StoreDone(std::uint64_t generation, std::int32_t sheet, StoreOutcome outcome, int error);

  TMemo* editor_;
  TTabControl* tabs_;
  const std::int32_t& current_;
  Autosave& autosave_;
  ShownSheetWatch* watch_;
  StoreMark* mark_;
  bool unread_ = false;
  bool held_ = false;
  // The sheet file whose bytes the editor's text is, as this program last
  // read or wrote them ("" when it is no file's): a store of it writes
  // nothing. Any edit clears it.
  std::string asInFile_;
  // Edits so far, and their count when the autosave's last copy was taken.
  std::uint64_t edits_ = 0;
  std::uint64_t editsAtQueuedStore_ = 0;
  // Every store and load takes a number; an autosave's outcome counts only
  // while no later one has been taken.
  std::uint64_t generation_ = 0;
};
