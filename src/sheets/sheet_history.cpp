/*
 * Keeps earlier texts of the sheets as compressed files, one folder per sheet, and thins them by
 * age and total size. Each file name carries the version's time and a hash of its text, so
 * listing, sorting and spotting duplicates open no file. Work that goes with a store is queued as
 * a sheet task and ends in Keep, which prunes the whole history after each new version. The main
 * thread's operations first wait for that queue, so that no folder is moved while a task writes
 * into it. Failures come back as false or an empty result, and a store goes on regardless.
 */
#include "sheet_history.h"

#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "file_io.h"
#include "folders.h"
#include "sheet_paths.h"
#include "sheet_stores.h"
#include "temporary_files.h"

namespace {

constexpr std::int64_t kHourMs = 3600 * 1000;
constexpr std::int64_t kDayMs = 24 * kHourMs;
constexpr std::int64_t kWeekMs = 7 * kDayMs;
constexpr char kMagic[8] = {'P', 'N', 'B', 'H', 'I', 'S', 'T', '1'};
// The 8 bytes of kMagic and the text's length as 8 bytes; the zlib data follows.
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kRemovesMuchBytes = 1024;

// Rounds down where plain division rounds towards zero: FloorDiv(-1, 7) is -1, not 0. Times before
// and after the epoch so never share a bucket.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// "<ms>-<16 hex>.pnv"
bool ParseVersionName(std::string_view name, std::int64_t& time, std::uint64_t& hash) {
  const std::size_t dash = name.find('-');
  // At most 18 digits, so the time stays below 10^18 and cannot overflow the 64-bit sum below.
  if (dash == 0 || dash == std::string_view::npos || dash > 18) return false;
  // The dash, 16 hex digits and the 4 characters of the ending make up exactly the rest of the
  // name.
  if (name.size() != dash + 1 + 16 + 4 || name.substr(name.size() - 4) != ".pnv") return false;
  time = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    time = time * 10 + (name[i] - '0');
  }
  hash = 0;
  for (std::size_t i = dash + 1; i < dash + 17; ++i) {
    const char c = name[i];
    int v = 0;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else {
      return false;
    }
    hash = hash << 4 | static_cast<std::uint64_t>(v);
  }
  return true;
}

std::string VersionName(std::int64_t time, std::uint64_t hash) {
  char text[48];
  snprintf(text, sizeof text, "%lld-%016llx.pnv", static_cast<long long>(time), static_cast<unsigned long long>(hash));
  return text;
}

// A key names one folder inside the history: never a path of its own.
bool SafeKey(std::string_view key) {
  // Refusing a leading dot rules out "." and ".." as well as hidden names, so Keys can use this on
  // raw folder entries.
  return !key.empty() && key[0] != '.' && key.find('/') == std::string_view::npos;
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  // lstat, so a link to a folder does not count as one and is not followed out of the history.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void PutLittleEndian(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::uint64_t GetLittleEndian(const char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(p[i]);
  return v;
}

bool Compress(std::string_view text, std::string& out) {
  uLongf size = compressBound(static_cast<uLong>(text.size()));
  out.assign(kMagic, sizeof kMagic);
  PutLittleEndian(out, text.size());
  // Room for the worst case. compress2 takes size as the room available and sets it to the bytes
  // used, to which the buffer is cut afterwards.
  out.resize(kHeaderSize + size);
  // The fastest level: a 10 MB sheet's version costs a fraction of a second
  // on the store thread, and text still shrinks to about a third.
  const int result = compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderSize), &size,
                               reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 1);
  if (result != Z_OK) return false;
  out.resize(kHeaderSize + size);
  return true;
}

// The sheet stores' thread and the tests share these.
std::mutex g_mutex;
// The paths of sheets whose text was replaced since the program started, guarded by g_mutex. A
// sheet's first replacement is kept whatever the age of its last version.
std::set<std::string> g_replacedThisSession;
std::atomic<bool> g_enabled{true};

}  // namespace

// Marks what to keep: everything under an hour old, then the newest of each hour up to a day, of
// each day up to 30 days, and of each week beyond. Buckets follow the clock, not the age: at
// 10:30, of versions from 07:59, 08:10 and 08:50 the first and last stay.
std::vector<bool> ThinVersions(const std::vector<std::int64_t>& times, std::int64_t now) {
  std::vector<bool> keep(times.size(), false);
  std::map<std::pair<std::int64_t, std::int64_t>, std::size_t> newest;  // (period, bucket) -> index
  for (std::size_t i = 0; i < times.size(); ++i) {
    const std::int64_t age = now - times[i];
    if (age < kHourMs) {
      keep[i] = true;  // the last hour, and any from a clock set back
      continue;
    }
    const std::int64_t period = age < kDayMs ? kHourMs : age < 30 * kDayMs ? kDayMs : kWeekMs;
    // The period is part of the key, since the same bucket number in hours and in days means
    // different times.
    const auto bucket = std::make_pair(period, FloorDiv(times[i], period));
    const auto found = newest.find(bucket);
    if (found == newest.end() || times[found->second] < times[i]) newest[bucket] = i;
  }
  for (const auto& [bucket, i] : newest) keep[i] = true;
  return keep;
}

// Gives up the oldest versions until the rest fit. With sizes 40, 30 and 50 from oldest to newest
// and a cap of 90, the total of 120 drops to 80 once the first goes, and the other two stay. A
// lone version larger than the cap goes too.
std::vector<bool> CapVersions(const std::vector<std::int64_t>& times, const std::vector<std::int64_t>& sizes,
                              std::int64_t cap) {
  std::vector<bool> keep(times.size(), true);
  std::int64_t total = 0;
  for (const std::int64_t s : sizes) total += s;
  std::vector<std::size_t> order(times.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return times[a] < times[b]; });
  for (const std::size_t i : order) {
    if (total <= cap) break;
    keep[i] = false;
    total -= sizes[i];
  }
  return keep;
}

// Strips the common start and end and counts what is left of `before` as removed. From "abcdef" to
// "abXf" that is "cde", 3 of 6 bytes and not more than half, so false; from "abcdef" to "af" it is
// 4, so true. Only one stretch is measured: two small edits far apart count everything between
// them.
bool RemovesMuch(std::string_view before, std::string_view after) {
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t start = 0;
  while (start < shorter && before[start] == after[start]) ++start;
  // The end may not reach into the start already matched: from "aaa" to "aa" the start takes 2 and
  // the end 0, which leaves 1 byte removed.
  std::size_t end = 0;
  while (end < shorter - start && before[before.size() - 1 - end] == after[after.size() - 1 - end]) ++end;
  const std::size_t removed = before.size() - start - end;
  return removed > kRemovesMuchBytes || removed * 2 > before.size();
}

// CRC-32 in the upper half and Adler-32 in the lower. It names a version, finds duplicates in Keep
// and checks the text in Read, so a change here would make existing versions unreadable.
std::uint64_t HistoryHash(std::string_view text) {
  uLong crc = crc32(0L, Z_NULL, 0);
  uLong adler = adler32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt: fed in pieces.
  for (std::size_t at = 0; at < text.size();) {
    const auto n = static_cast<uInt>(std::min<std::size_t>(text.size() - at, 1u << 30));
    crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data() + at), n);
    adler = adler32(adler, reinterpret_cast<const Bytef*>(text.data() + at), n);
    at += n;
  }
  return (static_cast<std::uint64_t>(crc) << 32) | (adler & 0xFFFFFFFFu);
}

SheetHistory::SheetHistory(std::string folder, std::int64_t cap) : folder_(std::move(folder)), cap_(cap) {
  // The other methods append names directly, so the slash must be there. An empty folder stays
  // empty rather than becoming the root, and Keep refuses it.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

std::vector<std::string> SheetHistory::Keys() const {
  std::vector<std::string> keys;
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return keys;
  while (const dirent* e = readdir(dir)) {
    if (SafeKey(e->d_name) && IsFolder(folder_ + e->d_name)) keys.emplace_back(e->d_name);
  }
  closedir(dir);
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::vector<HistoryVersion> SheetHistory::Versions(const std::string& key) const {
  std::vector<HistoryVersion> versions;
  if (!SafeKey(key)) return versions;
  const std::string sheet = folder_ + key + "/";
  DIR* dir = opendir(sheet.c_str());
  if (dir == nullptr) return versions;
  while (const dirent* e = readdir(dir)) {
    HistoryVersion v;
    // Files with other names, such as temporary ones, are passed over, so Prune never removes
    // them.
    if (!ParseVersionName(e->d_name, v.time, v.hash)) continue;
    v.path = sheet + e->d_name;
    struct stat st {};
    if (lstat(v.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    v.bytes = st.st_size;
    versions.push_back(std::move(v));
  }
  closedir(dir);
  // Newest first: Keep and KeepReplacedText take front() as the latest version. The path settles
  // equal times, so the order is the same at each call.
  std::sort(versions.begin(), versions.end(), [](const HistoryVersion& a, const HistoryVersion& b) {
    return a.time != b.time ? a.time > b.time : a.path > b.path;
  });
  return versions;
}

// True only when a new version was written; a text already kept gives false just as a failure
// does.
bool SheetHistory::Keep(const std::string& key, std::string_view text, std::int64_t now) {
  if (!SafeKey(key) || folder_.empty()) return false;
  try {
    const std::uint64_t hash = HistoryHash(text);
    const std::vector<HistoryVersion> versions = Versions(key);
    // All versions are compared, not just the latest, so going back and forth between two texts
    // adds no files.
    for (const HistoryVersion& v : versions)
      if (v.hash == hash) return false;  // kept once
    // Each version newer than the one before, however fast they come.
    if (!versions.empty() && versions.front().time >= now) now = versions.front().time + 1;
    if (MakePrivateFolders(folder_ + key) != 0) return false;
    std::string bytes;
    if (!Compress(text, bytes)) return false;
    // The sheets come first: a version that would leave too little room for
    // the next store of the sheet (its temporary copy beside it) is not kept.
    struct statvfs fs {};
    if (statvfs(folder_.c_str(), &fs) == 0) {
      const auto room = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
      // The packed version, two copies of the text and 1 MiB must fit: a 10 MB text packed to 3 MB
      // needs about 24 MB free. When the room cannot be told, the version is written anyway.
      if (room < bytes.size() + 2 * text.size() + (std::uint64_t{1} << 20)) return false;
    }
    bool shortWrite = false;
    const std::string path = folder_ + key + "/" + VersionName(now, hash);
    if (ReplaceFile(path, bytes, NewFileMode::Private, shortWrite) != 0) return false;
    bytes = {};
    // Uses the time as moved on above, so the new version has age 0 and thinning cannot drop it.
    Prune(now);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool SheetHistory::Read(const HistoryVersion& version, std::string& text) {
  text.clear();
  try {
    std::string bytes;
    if (ReadWholeFile(version.path, bytes) != 0 || bytes.size() < kHeaderSize) return false;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    const std::uint64_t size = GetLittleEndian(bytes.data() + 8);
    // zlib shrinks nothing below a thousandth: a larger length is damage,
    // not a text to make room for.
    if (size > (bytes.size() - kHeaderSize) * 1100 + 64) return false;
    text.resize(size);
    uLongf got = static_cast<uLongf>(size);
    const auto* packed = reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize);
    // The data must unpack, give the stated length and match the hash from the file name;
    // otherwise the caller gets an empty text, never a damaged one.
    if (uncompress(reinterpret_cast<Bytef*>(text.data()), &got, packed, static_cast<uLong>(bytes.size() - kHeaderSize)) !=
            Z_OK ||
        got != size || HistoryHash(text) != version.hash) {
      text.clear();
      return false;
    }
    return true;
  } catch (const std::bad_alloc&) {
    text.clear();
    return false;
  }
}

// Thins each sheet's versions by age first, then applies the cap to what is left of all sheets
// together, so a busy sheet can push out another's older versions.
void SheetHistory::Prune(std::int64_t now) {
  std::vector<HistoryVersion> all;
  for (const std::string& key : Keys()) {
    std::vector<HistoryVersion> versions = Versions(key);
    std::vector<std::int64_t> times;
    for (const HistoryVersion& v : versions) times.push_back(v.time);
    const std::vector<bool> keep = ThinVersions(times, now);
    for (std::size_t i = 0; i < versions.size(); ++i) {
      if (keep[i]) {
        all.push_back(std::move(versions[i]));
      } else {
        unlink(versions[i].path.c_str());
      }
    }
  }
  std::vector<std::int64_t> times;
  std::vector<std::int64_t> sizes;
  for (const HistoryVersion& v : all) {
    times.push_back(v.time);
    sizes.push_back(v.bytes);
  }
  const std::vector<bool> keep = CapVersions(times, sizes, cap_);
  for (std::size_t i = 0; i < all.size(); ++i)
    if (!keep[i]) unlink(all[i].path.c_str());
  // A sheet left without versions leaves no folder (only an empty one goes).
  for (const std::string& key : Keys()) rmdir((folder_ + key).c_str());
}

std::int64_t SheetHistory::TotalBytes() const {
  std::int64_t total = 0;
  for (const std::string& key : Keys())
    for (const HistoryVersion& v : Versions(key)) total += v.bytes;
  return total;
}

bool SheetHistory::Move(const std::string& from, const std::string& to, std::int64_t now) {
  if (!SafeKey(from) || !SafeKey(to) || from == to || !IsFolder(folder_ + from)) return false;
  // A history already at the new number belongs to another sheet: it is set aside under a
  // "closed-" key rather than mixed with the one moving in.
  if (IsFolder(folder_ + to)) Retire(to, now);
  if (!MoveWithoutReplacing(folder_ + from, folder_ + to)) return false;
  SyncFolder(folder_);
  return true;
}

// Sets a history aside and returns its new key, by which Move can bring it back: "3" at time
// 1700000000000 becomes "closed-1700000000000-3", or with ".1" added if that is taken. Empty when
// there was nothing to set aside or the move failed.
std::string SheetHistory::Retire(const std::string& key, std::int64_t now) {
  if (!SafeKey(key) || !IsFolder(folder_ + key)) return {};
  for (int n = 0; n < 1000; ++n) {
    std::string aside = "closed-" + std::to_string(now) + "-" + key;
    if (n > 0) aside += "." + std::to_string(n);
    if (MoveWithoutReplacing(folder_ + key, folder_ + aside)) {
      SyncFolder(folder_);
      return aside;
    }
    // Only a name already taken is worth another number. A rename onto a folder with files in it
    // may report ENOTEMPTY instead of EEXIST.
    if (errno != EEXIST && errno != ENOTEMPTY) return {};
  }
  return {};
}

std::string HistoryFolder() { return TempFolder() + "history/"; }

void RemoveStaleHistoryFiles(const std::string& notesFolder) {
  const std::string history = notesFolder + (notesFolder.ends_with('/') ? "" : "/") + "history";
  if (CheckOwnFolder(history) != FolderOwner::Own) return;
  DIR* dir = opendir(history.c_str());
  if (dir == nullptr) return;
  // The names are gathered and the folder closed before anything is removed, so the listing does
  // not run while files change.
  std::vector<std::string> folders;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") folders.push_back(history + "/" + name);
  }
  closedir(dir);
  // Each checks the folder is ours and a folder before it looks inside.
  for (const std::string& folder : folders) RemoveStaleTemporaryFiles(folder);
}

// "/notes/12.pnb" gives "12". Without a slash rfind gives npos, and adding 1 wraps to 0, which
// takes the whole name. A bare ".pnb" keeps its dot and so gives no key.
std::string HistoryKeyOf(const std::string& sheetPath) {
  std::string name = sheetPath.substr(sheetPath.rfind('/') + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pnb") == 0) name.resize(name.size() - 4);
  return SafeKey(name) ? name : std::string();
}

// Must run before the store it belongs to, as it reads the text about to be replaced from the
// sheet's file. That text is kept when asked for, at the session's first replacement, when the
// latest version is old enough, or when much of it goes.
void KeepReplacedText(const std::string& sheetPath, std::string_view after, bool always) {
  if (!g_enabled) return;
  try {
    const std::string key = HistoryKeyOf(sheetPath);
    if (key.empty()) return;
    std::string before;
    // Checked before the path is noted below, so a store that changes nothing does not use up the
    // session's first replacement.
    if (ReadWholeFile(sheetPath, before) != 0 || before == after) return;
    bool first = false;
    {
      const std::lock_guard lock(g_mutex);
      first = g_replacedThisSession.insert(sheetPath).second;
    }
    if (before.empty()) return;  // nothing to get back
    const std::int64_t now = NowMs();
    SheetHistory history(HistoryFolder());
    bool due = always || first;
    if (!due) {
      const std::vector<HistoryVersion> versions = history.Versions(key);
      // A latest version from the future means the clock was set back; without the last test
      // nothing would be due until the clock caught up.
      due = versions.empty() || now - versions.front().time >= kHistoryIntervalMs || now < versions.front().time;
    }
    // Comes last because it compares the texts byte by byte, which the cheaper tests often spare.
    if (!due) due = RemovesMuch(before, after);
    if (due) history.Keep(key, before, now);
  } catch (...) {
    // A history that cannot be kept never stops a store.
  }
}

void QueueKeepReplacedText(const std::string& sheetPath, std::shared_ptr<const std::string> after, bool always) {
  if (!g_enabled || !after) return;
  // The task shares ownership of the new text, so it stays alive until the task has run, without a
  // copy.
  QueueSheetTask([sheetPath, after = std::move(after), always] { KeepReplacedText(sheetPath, *after, always); });
}

// The text is asked for only when the task runs, so whatever the function captures must live until
// then. No interval applies here; an empty text or one already kept adds nothing.
void QueueHistoryVersion(const std::string& sheetPath, std::function<std::string()> text) {
  if (!g_enabled || !text) return;
  QueueSheetTask([sheetPath, text = std::move(text)] {
    try {
      const std::string key = HistoryKeyOf(sheetPath);
      if (key.empty()) return;
      const std::string bytes = text();
      if (!bytes.empty()) SheetHistory(HistoryFolder()).Keep(key, bytes, NowMs());
    } catch (...) {
    }
  });
}

namespace {

// The notes folder's history for the main thread's operations; nothing when
// the notes folder is refused.
bool MainThreadHistory(std::optional<SheetHistory>& history) {
  // A queued task may still be adding a version; listing or moving before it ends would miss that
  // version or leave it under the old number.
  WaitForSheetStores();
  try {
    history.emplace(HistoryFolder());
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::vector<HistoryVersion> SheetVersions(std::int32_t sheet) {
  std::optional<SheetHistory> history;
  if (!MainThreadHistory(history)) return {};
  return history->Versions(std::to_string(sheet));
}

void MoveSheetHistory(std::int32_t from, std::int32_t to) {
  std::optional<SheetHistory> history;
  if (MainThreadHistory(history)) history->Move(std::to_string(from), std::to_string(to), NowMs());
}

std::string RetireSheetHistory(std::int32_t sheet) {
  std::optional<SheetHistory> history;
  if (!MainThreadHistory(history)) return {};
  return history->Retire(std::to_string(sheet), NowMs());
}

// Only keys made of digits are sheets' own; those already set aside keep the name they were given.
// One time serves all, as the number at the end keeps the new names apart.
void RetireAllSheetHistories() {
  std::optional<SheetHistory> history;
  if (!MainThreadHistory(history)) return;
  const std::int64_t now = NowMs();
  for (const std::string& key : history->Keys())
    if (key.find_first_not_of("0123456789") == std::string::npos) history->Retire(key, now);
}

// Takes a key that RetireSheetHistory returned and puts that history back under the sheet's
// number. An empty key means there was none.
void AdoptSheetHistory(const std::string& key, std::int32_t sheet) {
  std::optional<SheetHistory> history;
  if (!key.empty() && MainThreadHistory(history)) history->Move(key, std::to_string(sheet), NowMs());
}

// Stops new versions only: listing, moving and retiring go on. KeepReplacedText looks again when
// its queued task runs, so switching off also reaches those already waiting.
void SetSheetHistoryEnabled(bool on) { g_enabled = on; }
