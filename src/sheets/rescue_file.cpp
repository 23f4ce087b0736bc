#include "rescue_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "folders.h"
#include "sheet_files.h"

namespace {

// Names tried per folder within one second before giving the folder up.
constexpr int kMaxNamesPerSecond = 100;

bool WriteWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The new file's descriptor and path, or -1 when the folder takes no new file.
int CreateRescueFile(const std::string& folder, const std::string& stem, std::string& path) {
  for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
    path = folder + stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".txt";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::vector<std::string> RescueFolders() {
  std::vector<std::string> folders;
  try {
    folders.push_back(TempFolder());
  } catch (const EFileError&) {
    // Another user's folder: the text must not go there.
  }
  if (std::string home = HomeFolder(); !home.empty()) folders.push_back(home);
  // Absolute paths only, as the XDG rules and the temporary-folder custom have it.
  if (const char* runtime = getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    folders.emplace_back(runtime);
  const char* tmp = getenv("TMPDIR");
  folders.emplace_back(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp");
  return folders;
}

std::string WriteRescueFile(std::string_view text, const std::vector<std::string>& folders, std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  char stem[40];
  strftime(stem, sizeof stem, "rescue-%Y%m%d-%H%M%S", &local);
  for (std::string folder : folders) {
    if (folder.empty()) continue;
    if (folder.back() != '/') folder += '/';
    std::string path;
    const int fd = CreateRescueFile(folder, stem, path);
    if (fd < 0) continue;
    // The umask can only have taken bits away: give the user back reading and writing.
    [[maybe_unused]] const int modeSet = fchmod(fd, 0600);
    bool ok = WriteWhole(fd, text);
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // Its name too must survive a power cut.
    ok = ok && FlushFolder(ParentFolder(path)) == 0;
    if (ok) return path;
    unlink(path.c_str());
  }
  return {};
}
