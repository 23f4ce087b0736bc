// What this program last saw of each file it read or wrote, and whether the
// file on disk is still that: a sheet file another program changed (an
// editor, sed, a sync tool) is never overwritten unseen. Safe to use from
// the store thread and the main thread alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A file as stat() shows it, plus a hash of its bytes when it is small
// enough to hash: a rewrite with the same bytes (a sync tool bringing back
// our own text, a touch) is then no change.
struct DiskStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeNs = 0;
  bool hashed = false;
  std::uint64_t hash = 0;
};

enum class DiskChange {
  Same,     // as this program left or found it, or absent and never seen
  Deleted,  // this program saw it, and it is gone
  Changed,  // not what this program last read or wrote, or never seen here
};

// Files up to this size carry a hash of their bytes.
inline constexpr std::int64_t kStampHashLimit = 4 << 20;

// Remembers the file at path as holding these bytes (just read or written).
void RememberSheetBytes(const std::string& path, std::string_view bytes);
// A file moved by this program (Close's renumbering) keeps what it knew.
void MoveRememberedStamp(const std::string& from, const std::string& to);
void ForgetStamp(const std::string& path);

// Whether the file at path holds exactly these bytes as this program last
// read or wrote them, its stamp unchanged since: a store of them would change
// nothing on the disk, and is left out.
bool HoldsUnchanged(const std::string& path, std::string_view bytes);

// Compares the file at path with what this program last read or wrote there.
DiskChange CompareWithDisk(const std::string& path);
