#include "folders.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<uid_t> uidOverride;

// One "/" at the end; "" stays "/" so the result is never a relative path.
std::string WithSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

std::string XdgFolder(const char* variable, std::string_view belowHome) {
  const char* value = getenv(variable);
  if (value != nullptr && value[0] == '/') return WithSlash(value);
  return WithSlash(WithSlash(HomeFolder()) + std::string(belowHome));
}

int MakePrivateFolders(const std::string& folder) {
  const std::string dir = WithoutSlash(folder);
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string prefix = dir.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) == 0) {
      // The umask may have taken the owner's bits too.
      chmod(prefix.c_str(), 0700);
      // Until its parent is flushed, a power cut may take the new folder
      // away with whatever goes into it later.
      if (const int err = FlushFolder(ParentFolder(prefix)); err != 0) return err;
    } else if (errno != EEXIST) {
      return errno;
    }
    if (slash == std::string::npos) break;
  }
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash == 0 ? 1 : slash);
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}

FolderOwner CheckOwnFolder(const std::string& folder) {
  const std::string dir = WithoutSlash(folder);
  const uid_t me = OwnUid();
  struct stat st {};
  if (lstat(dir.c_str(), &st) != 0) return FolderOwner::Missing;
  if (S_ISLNK(st.st_mode)) {
    // A link someone else planted may lead anywhere; root's links are the system's.
    if (st.st_uid != me && st.st_uid != 0) return FolderOwner::Foreign;
    if (stat(dir.c_str(), &st) != 0) return FolderOwner::Missing;
  }
  if (!S_ISDIR(st.st_mode)) return FolderOwner::Missing;
  if (st.st_uid != me) return FolderOwner::Foreign;
  if ((st.st_mode & 077) != 0) chmod(dir.c_str(), st.st_mode & 07700);
  return FolderOwner::Own;
}

std::string ForeignFolderText(const std::string& folder) {
  return "Cannot use folder \"" + folder + "\". It belongs to another user.";
}

int FlushFolder(const std::string& folder) {
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = fsync(fd) == 0 ? 0 : errno;
  // Some file systems cannot flush a folder; their entries are as safe as they get.
  if (err == EINVAL || err == EROFS) err = 0;
  close(fd);
  return err;
}

int MakeFolderDurably(const std::string& folder, mode_t mode) {
  if (mkdir(folder.c_str(), mode) != 0) return errno;
  return FlushFolder(ParentFolder(folder));
}

uid_t OwnUid() { return uidOverride ? *uidOverride : geteuid(); }

void OverrideOwnUidForTesting(std::optional<uid_t> uid) { uidOverride = uid; }
