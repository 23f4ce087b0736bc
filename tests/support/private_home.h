// Points HOME and the XDG folders at a fresh private folder for the whole test
// binary, so no test ever touches the real user's files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class PrivateHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pindoble-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* sub : {"home", "config", "state", "data", "runtime", "tmp"})
      std::filesystem::create_directories(root_ / sub);
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
    setenv("TMPDIR", (root_ / "tmp").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    // Read-only test files must not stop the clean-up.
    for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  static const std::filesystem::path& Root() { return root_; }

 private:
  static inline std::filesystem::path root_;
};

// Use in exactly one source file of a test binary.
#define PINDOBLE_PRIVATE_HOME_MAIN()                              \
  int main(int argc, char** argv) {                               \
    ::testing::InitGoogleTest(&argc, argv);                       \
    ::testing::AddGlobalTestEnvironment(new PrivateHome);         \
    return RUN_ALL_TESTS();                                       \
  }
