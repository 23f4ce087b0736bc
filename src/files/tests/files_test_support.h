// Helpers of the file library's tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>

#include "private_home.h"
#include "test_files.h"

namespace files_test {

// A fresh, empty folder under the private home for each call, ending in "/".
inline std::string FreshFolder() {
  std::string pattern = (PrivateHome::Root() / "tmp" / "case-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern + "/";
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "no file at " << path;
  return st.st_mode & 07777;
}

// Every name in a folder, hidden ones included.
inline std::set<std::string> EntriesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

}  // namespace files_test
