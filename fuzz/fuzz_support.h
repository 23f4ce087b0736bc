// Shared by the fuzz targets: a private scratch folder and a stop that names
// the broken property.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

// A fresh folder under $TMPDIR, removed when the fuzzer exits.
inline const std::string& ScratchFolder() {
  // The lambda runs on the first call alone; later calls return the same folder, so one process
  // keeps reusing its files.
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    // A relative or empty TMPDIR counts as unset: "work" gives /tmp/pindoble-fuzz-XXXXXX, whose
    // X's mkdtemp fills in place.
    std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/pindoble-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) abort();
    // Static because a handler for atexit cannot capture; built before the handler is registered,
    // it is destroyed only after that has run.
    static const std::string kept = pattern;
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    // The closing slash lets callers append a bare file name.
    return pattern + "/";
  }();
  return folder;
}

// The do/while makes the macro one statement, so it can follow an if without braces.
#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) {                                                         \
      fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #cond); \
      abort();                                                             \
    }                                                                      \
  } while (0)

inline void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Truncation keeps the tail of a longer earlier input out of this one.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) abort();
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) abort();
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
