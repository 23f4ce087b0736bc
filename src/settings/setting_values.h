// The settings of section "pindoble": keys, defaults and value encodings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "colors.h"

// A setting that could not be read or written; what() is the error box text.
class ESettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kSection = "pindoble";
inline constexpr std::string_view kSettingsFileName = "control.ini";

enum class KeyType { Text, Integer, Colour, FontStyle, Switch };

struct SettingKey {
  std::string_view name;
  KeyType type;
  std::string_view textDefault;  // Text and Colour keys
  std::int32_t intDefault;       // Integer, FontStyle and Switch keys
};

// The sixteen keys in the order the exit writes them. left and top have a
// default worked out from the screen; their intDefault is a placeholder.
enum class Key {
  fontname, fontsize, fontcolor, fontstyle, ontop, title, keep, width, height,
  left, top, font, tabcount, tabnum, indir, outdir
};
extern const std::array<SettingKey, 16> kSettingKeys;
const SettingKey& KeyInfo(Key key);

// Integer as read: blanks in front, optional sign, decimal in the 32-bit range
// or "$", "x", "X", "0x", "0X" with up to 8 hex digits (the 32-bit pattern;
// a minus in front negates it, wrapping). Anything after the number, a blank
// included, makes the text unreadable.
std::optional<std::int32_t> ParseSettingInteger(std::string_view text);
// Integer as written: decimal, "-" in front of a negative value.
std::string IntegerToText(std::int32_t value);

// The colours a setting can name (colors.h), by those names.
struct NamedColor {
  std::string_view name;
  TColor value;
};
extern const std::array<NamedColor, 52> kNamedColors;

// The colour's name, or "$" and 8 upper-case hex digits.
std::string ColorToText(TColor color);
// A name (letters compared without case) or an integer by the rule above;
// throws ESettingsError "'<text>' is not a valid integer value".
TColor TextToColor(std::string_view text);

// Font style codes: 1 bold, 2 italic; only 0 to 3 mean a style.
struct BoldItalic {
  bool bold;
  bool italic;
};
int StyleToCode(bool bold, bool italic);
std::optional<BoldItalic> CodeToStyle(std::int32_t code);
