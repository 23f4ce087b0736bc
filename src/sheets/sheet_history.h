// Earlier texts of each sheet, so that a text replaced by a slip (select all
// and type, a paste over it, a cut), by another program or by a restore can
// be got back. They live in history/ in the notes folder, one private folder
// per sheet named as the sheet file without ".pnb" ("3"), or "closed-..." for
// a closed sheet that may be reopened. Each version is a file of its own:
// "<milliseconds since 1970>-<hash of the text, 16 hex digits>.pnv", holding
// "PNBHIST1", the text's length as 8 bytes little-endian, then the text
// compressed by zlib. A version whose file does not match its name is damaged
// and skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the whole history may take on disk; the oldest versions go first.
inline constexpr std::int64_t kHistoryCap = std::int64_t{64} << 20;
// While a sheet is being edited, at most one version this often.
inline constexpr std::int64_t kHistoryIntervalMs = 5 * 60 * 1000;

// The rules, as pure functions over times in milliseconds since 1970.

// Which versions thinning keeps at `now`: all of the last hour; of the day,
// the newest of each hour; of the last 30 days, the newest of each day; older,
// the newest of each week. Hours, days and weeks are counted from 1970 (UTC),
// so a version kept stays kept until it falls into a longer period.
std::vector<bool> ThinVersions(const std::vector<std::int64_t>& times, std::int64_t now);

// Which versions stay under the cap: the oldest are dropped until the sizes
// of the rest add up to no more than `cap`.
std::vector<bool> CapVersions(const std::vector<std::int64_t>& times, const std::vector<std::int64_t>& sizes,
                              std::int64_t cap);

// Whether replacing `before` by `after` removes much at one go: the part
// between their common start and common end held more than 1 KB, or more
// than half of `before`.
bool RemovesMuch(std::string_view before, std::string_view after);

// A stable 64-bit hash of a text (CRC-32 and Adler-32 of zlib side by side).
std::uint64_t HistoryHash(std::string_view text);

struct HistoryVersion {
  std::int64_t time = 0;  // ms since 1970
  std::uint64_t hash = 0;
  std::int64_t bytes = 0;  // on disk
  std::string path;
};

// One history folder. Nothing here throws: a damaged or unreadable file is
// skipped, a failed write leaves the history as it was.
class SheetHistory {
 public:
  explicit SheetHistory(std::string folder, std::int64_t cap = kHistoryCap);
  const std::string& Folder() const { return folder_; }

  // Keeps `text` as a version of the sheet `key` at `now`, unless that sheet
  // keeps the same text already; then thins every sheet's versions and keeps
  // the whole under the cap. True when a version was written.
  bool Keep(const std::string& key, std::string_view text, std::int64_t now);
  // The sheet's versions, newest first (damaged names left out).
  std::vector<HistoryVersion> Versions(const std::string& key) const;
  // The text of a version; false when its file is damaged or gone.
  static bool Read(const HistoryVersion& version, std::string& text);
  // Thinning and the cap over the whole history.
  void Prune(std::int64_t now);
  // Every version file's size added up.
  std::int64_t TotalBytes() const;

  // The sheet `from`'s versions become those of `to`; versions already kept
  // under `to` are retired first. False when there was nothing to move or
  // the rename failed.
  bool Move(const std::string& from, const std::string& to, std::int64_t now);
  // Moves the sheet's versions aside under a new key ("closed-<now>-<key>"),
  // which is returned; empty when it had none.
  std::string Retire(const std::string& key, std::int64_t now);
  // The keys of every sheet with a history.
  std::vector<std::string> Keys() const;

 private:
  std::string folder_;
  std::int64_t cap_;
};

// The notes folder's history, on the sheet stores' thread and in the order
// of the stores. Each waits for the stores queued before it (see
// sheet_stores.h) where it works on the main thread.

// history/ in the notes folder, ending in "/"; made 0700 when used.
std::string HistoryFolder();
// The key of a sheet file's history: its name without ".pnb".
std::string HistoryKeyOf(const std::string& sheetPath);

// On the store thread, right before `sheetPath` is replaced by `after`: the
// file's present text becomes a version when it is the first replaced in
// this session, the sheet's newest version is five minutes old, the change
// removes much (RemovesMuch) or `always` is set (a restore). Identical
// texts are kept once.
void KeepReplacedText(const std::string& sheetPath, std::string_view after, bool always = false);
// The same as a task of its own on the store thread, before a store that the
// main thread writes (a switch of sheet, a restore).
void QueueKeepReplacedText(const std::string& sheetPath, std::shared_ptr<const std::string> after, bool always);
// Queues `text` (turned into bytes on the store thread) as a version of the
// sheet: the text another program replaced.
void QueueHistoryVersion(const std::string& sheetPath, std::function<std::string()> text);

// Main thread: the sheet's versions, newest first, once the stores queued so
// far are done.
std::vector<HistoryVersion> SheetVersions(std::int32_t sheet);
// Close's renumbering: sheet `from`'s history becomes `to`'s.
void MoveSheetHistory(std::int32_t from, std::int32_t to);
// A sheet that goes away (Close, the exit without Keep): its history is set
// aside under a key returned for a reopen; empty when it had none.
std::string RetireSheetHistory(std::int32_t sheet);
// Every numbered sheet's history set aside (the exit without Keep).
void RetireAllSheetHistories();
// A reopened sheet takes back the history set aside under `key`.
void AdoptSheetHistory(const std::string& key, std::int32_t sheet);

// At a start that holds the notes lock: the temporary files a killed version
// write left in each sheet's history folder below `notesFolder` go, as the
// notes folder's own do.
void RemoveStaleHistoryFiles(const std::string& notesFolder);

// Off, nothing is kept (for the benchmark's comparison); on by default.
void SetSheetHistoryEnabled(bool on);
