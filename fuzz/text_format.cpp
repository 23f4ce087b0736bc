// The text format against a byte-by-byte reading of its rules, and the
// file round trip: what is written is what the file holds, and reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "sheet_files.h"

namespace {

// One byte at a time, straight from the rules: CR LF is one break, a lone CR
// or a lone LF becomes CR LF, every other byte stays.
std::string Reference(const std::string& in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out += "\r\n";
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (in[i] == '\n') {
      out += "\r\n";
    } else {
      out += in[i];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = ToCrLf(bytes);
  FUZZ_CHECK(text == Reference(bytes));
  FUZZ_CHECK(ToCrLf(text) == text);
  FUZZ_CHECK(TakeAsCrLf(std::string(bytes)) == text);

  // A store keeps every byte; a load gives the editor's form of them, which
  // stores and loads again unchanged.
  const std::string path = ScratchFolder() + "sheet.txt";
  WriteTextFile(path, bytes);
  FUZZ_CHECK(ReadTextFile(path) == text);
  WriteTextFile(path, text);
  FUZZ_CHECK(ReadTextFile(path) == text);
  return 0;
}
