/*
 * Makes uniquely named temporary files beside a target, and later recognises and deletes forgotten
 * ones. Creating, matching and removing share the same constants, so a change to the name's
 * length, letters or suffix also changes what cleaning recognises, and files left under the old
 * pattern would stay. Cleaning checks the folder's owner first, then each entry's name, then its
 * type.
 */
#include "temporary_files.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

#include "folders.h"

namespace {

constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLength = 8;
constexpr std::string_view kSuffix = ".tmp";
// Keeps the name within NAME_MAX however long the target's name is.
constexpr std::size_t kMaxBaseLength = 200;

// n may be at most 16, the size of seed; the one caller asks for 8.
void RandomName(char* out, std::size_t n) {
  unsigned char seed[16];
  if (getrandom(seed, n, GRND_NONBLOCK) != static_cast<ssize_t>(n)) {
    // No entropy yet (early boot): the O_EXCL retry loop still keeps names unique.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    unsigned long long x = static_cast<unsigned long long>(ts.tv_nsec) ^
                           (static_cast<unsigned long long>(getpid()) << 32) ^
                           reinterpret_cast<std::uintptr_t>(out);
    for (std::size_t i = 0; i < n; ++i) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      seed[i] = static_cast<unsigned char>(x >> 56);
    }
  }
  for (std::size_t i = 0; i < n; ++i) out[i] = kLetters[seed[i] % kLetters.size()];
}

}  // namespace

int CreateTemporarySibling(const std::string& target, int permissions, std::string& tempPath) {
  const std::string folder = ParentFolder(target);
  // Without a slash rfind gives npos, and npos + 1 is 0, so the whole target is the base. The
  // longest result is 1 + 200 + 1 + 8 + 4 = 214 bytes.
  const std::string base = target.substr(target.rfind('/') + 1, kMaxBaseLength);
  for (int attempt = 0; attempt < 100; ++attempt) {
    char random[kRandomLength];
    RandomName(random, kRandomLength);
    tempPath = PathIn(folder, "." + base + "." + std::string(random, kRandomLength) + std::string(kSuffix));
    const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    // Only a taken name gets another draw; other errors go straight to the caller.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool IsTemporarySiblingName(const std::string& name) {
  // "." base "." random ".tmp", with a base of at least one character.
  constexpr std::size_t kTail = 1 + kRandomLength + kSuffix.size();
  // kTail is 1 + 8 + 4 = 13, so the shortest match has 15 characters.
  if (name.size() < 2 + kTail || name[0] != '.') return false;
  if (name.size() > 1 + kMaxBaseLength + kTail) return false;
  // Cut from the end, as the base may hold dots itself.
  const std::string_view tail = std::string_view(name).substr(name.size() - kTail);
  if (tail[0] != '.' || !tail.ends_with(kSuffix)) return false;
  for (char c : tail.substr(1, kRandomLength))
    if (kLetters.find(c) == std::string_view::npos) return false;
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  // Never into another user's folder, even where root could.
  if (CheckOwnFolder(folder) != FolderOwner::Own) return 0;
  const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return 0;
  // On success closedir closes dirFd too; only a failed fdopendir leaves it to be closed by hand.
  DIR* dir = fdopendir(dirFd);
  if (dir == nullptr) {
    close(dirFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporarySiblingName(name)) continue;
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dirFd, name.c_str(), 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}
