// Shared fixture and helpers of the sheet-file tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "private_home.h"
#include "sheet_files.h"
#include "test_files.h"

namespace sheets_test {


// A fresh, empty folder under the private home for each call.
inline std::filesystem::path FreshFolder(const std::string& stem) {
  static int counter = 0;
  std::filesystem::path dir = PrivateHome::Root() / (stem + "-" + std::to_string(++counter));
  std::filesystem::create_directories(dir);
  return dir;
}


inline mode_t ModeOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) ADD_FAILURE() << "no file at " << path;
  return st.st_mode & 07777;
}

// Every name in a folder, hidden ones included: a leftover temporary file shows here.
inline std::set<std::string> EntriesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

// The text of the EFileError that f throws, or a marker when it throws none.
inline std::string FileErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EFileError& e) {
    return e.what();
  }
  return "<no EFileError>";
}

// Each test gets its own sheet folder: XDG_STATE_HOME points at a fresh folder.
class SheetFolderTest : public ::testing::Test {
 protected:
  SheetFolderTest()
      : stateHome_(FreshFolder("state")), guard_("XDG_STATE_HOME", stateHome_.string()) {}
  void SetUp() override {
    folder_ = TempFolder();
    ASSERT_EQ(folder_, (stateHome_ / "pindoble").string() + "/");
  }
  std::string At(const std::string& name) const { return folder_ + name; }

  std::filesystem::path stateHome_;
  ScopedEnv guard_;
  std::string folder_;
};

// What a body run in a child process reported: "" for success, else its text.
struct ChildOutcome {
  bool finished = false;  // the child exited normally and reported
  std::string text;
};

inline constexpr const char* kNoOrdinaryUser = "<cannot become an ordinary user>";

// Runs body in a forked child, so process-wide limits, signals and user ids
// stay there. With asOrdinaryUser a root child first becomes "nobody" (65534),
// because root's file access ignores permission bits.
inline ChildOutcome RunInChild(const std::function<std::string()>& body, bool asOrdinaryUser) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string text;
    if (asOrdinaryUser && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      text = kNoOrdinaryUser;
    } else {
      try {
        text = body();
      } catch (const std::exception& e) {
        text = std::string("<exception> ") + e.what();
      }
    }
    [[maybe_unused]] ssize_t n = write(fds[1], text.data(), text.size());
    _exit(0);
  }
  close(fds[1]);
  ChildOutcome outcome;
  outcome.text = ReadAllFrom(fds[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid)
    outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return outcome;
}

}  // namespace sheets_test
