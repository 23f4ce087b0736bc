// The integer rule and the colour texts against a plain reading of the rules.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "setting_values.h"

namespace {

// Blanks, sign, then decimal digits in the 32-bit range, or a hex prefix and
// 1 to 8 hex digits giving the 32-bit pattern (negated by a minus). Nothing else.
std::optional<std::int32_t> Reference(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return std::nullopt;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  std::string rest = text.substr(i);
  int base = 10;
  for (const char* prefix : {"0x", "0X", "$", "x", "X"}) {
    if (rest.rfind(prefix, 0) == 0) {
      rest = rest.substr(std::string(prefix).size());
      base = 16;
      break;
    }
  }
  if (rest.empty()) return std::nullopt;
  for (char c : rest)
    if (base == 10 ? !isdigit(static_cast<unsigned char>(c)) : !isxdigit(static_cast<unsigned char>(c)))
      return std::nullopt;
  if (base == 16) {
    if (rest.size() > 8) return std::nullopt;
    std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(rest, nullptr, 16));
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
  }
  const std::size_t first = rest.find_first_not_of('0');
  const std::string digits = first == std::string::npos ? "0" : rest.substr(first);
  if (digits.size() > 10) return std::nullopt;
  const long long magnitude = std::stoll(digits);
  const long long value = negative ? -magnitude : magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> parsed = ParseSettingInteger(text);
  FUZZ_CHECK(parsed == Reference(text));
  if (parsed) FUZZ_CHECK(ParseSettingInteger(IntegerToText(*parsed)) == parsed);

  // A colour as read either fails with the exact text or writes back as a
  // text that reads as the same colour.
  try {
    const TColor colour = TextToColor(text);
    FUZZ_CHECK(TextToColor(ColorToText(colour)) == colour);
    if (!parsed) {
      bool named = false;
      for (const NamedColor& c : kNamedColors) named = named || c.value == colour;
      FUZZ_CHECK(named);
    }
  } catch (const ESettingsError& e) {
    FUZZ_CHECK(!parsed);
    // what() is a C string: a message holding a NUL byte ends there.
    const std::string full = "'" + text + "' is not a valid integer value";
    FUZZ_CHECK(std::string(e.what()) == full.substr(0, full.find('\0')));
  }

  // Any 32-bit value, from the first four bytes.
  if (size >= 4) {
    const TColor colour = static_cast<TColor>(data[0] | data[1] << 8 | data[2] << 16 | std::uint32_t{data[3]} << 24);
    FUZZ_CHECK(TextToColor(ColorToText(colour)) == colour);
    FUZZ_CHECK(ParseSettingInteger(IntegerToText(colour)) == colour);
  }
  return 0;
}
