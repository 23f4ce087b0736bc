// A sparse file of 4 EiB: reading it whole fails at the allocation, every
// time, as no address space holds it, and takes neither memory nor disk. Made
// in a private folder of the test's temporary folder when its file system
// takes the size, else of /dev/shm (tmpfs does), removed at the end.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINDOBLE_ALLOCATION_FAILURE_ENDS_THE_PROGRAM 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PINDOBLE_ALLOCATION_FAILURE_ENDS_THE_PROGRAM 1
#endif

class TooLargeFile {
 public:
  TooLargeFile() {
#ifdef PINDOBLE_ALLOCATION_FAILURE_ENDS_THE_PROGRAM
    unavailable_ = "AddressSanitizer ends the program where an allocation fails";
#else
    for (const std::filesystem::path& base : {std::filesystem::temp_directory_path(), std::filesystem::path("/dev/shm")})
      if (TryIn(base)) return;
    unavailable_ = "no file system here takes a file that large";
#endif
  }
  ~TooLargeFile() { Remove(); }
  TooLargeFile(const TooLargeFile&) = delete;
  TooLargeFile& operator=(const TooLargeFile&) = delete;

  const std::string& Path() const { return path_; }
  // Why there is no such file, for the test's skip; nullptr when there is.
  const char* Unavailable() const { return unavailable_; }

 private:
  bool TryIn(const std::filesystem::path& base) {
    std::string pattern = (base / "pindoble-large-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return false;
    folder_ = pattern;
    const std::string path = folder_ + "/large";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool sized = fd >= 0 && ftruncate(fd, off_t{1} << 62) == 0;
    if (fd >= 0) close(fd);
    if (sized) {
      path_ = path;
      return true;
    }
    Remove();
    return false;
  }
  void Remove() {
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    folder_.clear();
  }

  std::string folder_;
  std::string path_;
  const char* unavailable_ = nullptr;
};
