// HOME and the XDG folders in a private folder for a benchmark, so the real
// user's notes, settings and trash stay untouched.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path g_root;  // private mkdtemp folder, removed at the end

// On the same file system as the temporary folder, or under PINDOBLE_BENCH_DIR.
inline void MakePrivateFolders() {
  const char* base = getenv("PINDOBLE_BENCH_DIR");
  std::string pattern =
      (std::filesystem::path(base ? base : std::filesystem::temp_directory_path().c_str()) / "pindoble-bench-XXXXXX")
          .string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  g_root = pattern;
  for (const char* sub : {"home", "config", "state", "tmp", "data", "runtime"})
    std::filesystem::create_directories(g_root / sub);
  chmod((g_root / "runtime").c_str(), 0700);
  setenv("HOME", (g_root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (g_root / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (g_root / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (g_root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (g_root / "runtime").c_str(), 1);
  setenv("TMPDIR", (g_root / "tmp").c_str(), 1);
}
