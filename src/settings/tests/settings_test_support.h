// Small file helpers for the settings tests; everything stays inside the
// private home that main() sets up.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "private_home.h"
#include "test_files.h"

// A new empty folder for one test.
inline std::filesystem::path FreshFolder() {
  std::string pattern = (PrivateHome::Root() / "tmp" / "case-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

