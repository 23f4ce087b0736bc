#include "sheet_stamps.h"

#include <sys/stat.h>

#include <functional>
#include <map>
#include <mutex>

#include "file_io.h"

namespace {

std::mutex g_mutex;
std::map<std::string, DiskStamp>& Known() {
  static auto* known = new std::map<std::string, DiskStamp>;  // never destroyed: the store thread may outlive main
  return *known;
}

std::uint64_t HashOf(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

DiskStamp StatStamp(const std::string& path) {
  DiskStamp s;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return s;
  s.exists = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return s;
}

bool SameFile(const DiskStamp& a, const DiskStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.mtimeNs == b.mtimeNs;
}

}  // namespace

void RememberSheetBytes(const std::string& path, std::string_view bytes) {
  // Stat after the write: another program's change in between would be taken
  // for ours, a window of microseconds that only an open file handle avoids.
  DiskStamp s = StatStamp(path);
  if (s.exists && static_cast<std::int64_t>(bytes.size()) <= kStampHashLimit) {
    s.hashed = true;
    s.hash = HashOf(bytes);
  }
  std::lock_guard lock(g_mutex);
  Known()[path] = s;
}

void MoveRememberedStamp(const std::string& from, const std::string& to) {
  std::lock_guard lock(g_mutex);
  auto& known = Known();
  const auto it = known.find(from);
  if (it == known.end()) {
    known.erase(to);
    return;
  }
  known[to] = it->second;
  known.erase(from);
}

void ForgetStamp(const std::string& path) {
  std::lock_guard lock(g_mutex);
  Known().erase(path);
}

bool HoldsUnchanged(const std::string& path, std::string_view bytes) {
  DiskStamp known;
  {
    std::lock_guard lock(g_mutex);
    const auto it = Known().find(path);
    if (it == Known().end()) return false;
    known = it->second;
  }
  if (!known.exists || known.size != static_cast<std::int64_t>(bytes.size())) return false;
  if (known.hashed && known.hash != HashOf(bytes)) return false;
  if (!SameFile(StatStamp(path), known)) return false;
  // The bytes themselves decide: a hash or a stamp alone could be fooled.
  std::string onDisk;
  return ReadWholeFile(path, onDisk) == 0 && onDisk == bytes && SameFile(StatStamp(path), known);
}

DiskChange CompareWithDisk(const std::string& path) {
  DiskStamp known;
  bool seen = false;
  {
    std::lock_guard lock(g_mutex);
    if (const auto it = Known().find(path); it != Known().end()) {
      known = it->second;
      seen = true;
    }
  }
  const DiskStamp now = StatStamp(path);
  if (!now.exists) return seen && known.exists ? DiskChange::Deleted : DiskChange::Same;
  if (!seen || !known.exists) return DiskChange::Changed;
  if (SameFile(now, known)) return DiskChange::Same;
  // Same size and bytes under a new stamp: rewritten, not changed.
  if (!known.hashed || now.size != known.size) return DiskChange::Changed;
  std::string bytes;
  if (ReadWholeFile(path, bytes) != 0 || HashOf(bytes) != known.hash) return DiskChange::Changed;
  RememberSheetBytes(path, bytes);
  return DiskChange::Same;
}
