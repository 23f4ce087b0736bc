// The profile functions on any file: a written value reads back as the
// profile rules give it, only its own line changes, and other keys keep
// what they read before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ascii.h"
#include "fuzz_support.h"
#include "profile.h"

namespace {

constexpr std::string_view kSections[] = {"pindoble", "PinDoble", "other", "x"};
constexpr std::string_view kKeys[] = {"fontname", "FONTNAME", "indir", "a", "tabnum", "width"};

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsProfileBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsProfileBlank(s.back())) s.remove_suffix(1);
  return s;
}

// What reading a written value gives: no blanks around it, one pair of
// matching quotes removed, at most 2047 characters.
std::string ReadForm(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value.substr(0, 2047));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::string_view section = kSections[data[0] % std::size(kSections)];
  const std::string_view key = kKeys[data[1] % std::size(kKeys)];
  const std::string_view other = kKeys[data[2] % std::size(kKeys)];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
  const std::string_view value = rest.substr(0, data[3] % 48);
  const std::string before(rest.substr(value.size()));

  const std::string path = ScratchFolder() + "control.ini";
  WriteFileBytes(path, before);
  const std::string otherBefore = GetPrivateProfileString(section, other, "<none>", path);

  const bool written = WritePrivateProfileString(section, key, value, path);
  const std::string after = ReadFileBytes(path);
  if (value.find_first_of("\r\n") != std::string_view::npos) {
    FUZZ_CHECK(!written);
    FUZZ_CHECK(after == before);
    return 0;
  }
  FUZZ_CHECK(written);
  FUZZ_CHECK(GetPrivateProfileString(section, key, "<none>", path) == ReadForm(value));

  // Only one line changed: what the write took away holds no line break.
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  const std::string_view removed = std::string_view(before).substr(prefix, before.size() - prefix - suffix);
  FUZZ_CHECK(removed.find_first_of("\r\n") == std::string_view::npos);

  // Another key of the section reads as it did.
  if (!EqualsIgnoringAsciiCase(key, other))
    FUZZ_CHECK(GetPrivateProfileString(section, other, "<none>", path) == otherBefore);
  return 0;
}
