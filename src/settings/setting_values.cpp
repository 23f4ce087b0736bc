/*
 * Converts settings between their stored text and the values the program uses, and holds the table
 * of keys with their types and defaults. KeyInfo finds a key's row by its enum value, which the
 * compile-time checks keep in step with the table. Integers, colours and font styles each have a
 * pair of functions, one per direction. Colours go through the name table first and fall back to
 * ParseSettingInteger, so hexadecimal and decimal texts are accepted there as well.
 */
#include "setting_values.h"

#include <cstdio>
#include <limits>

#include "ascii.h"

namespace {

// Returns -1 for a character that is no hex digit, which ParseSettingInteger takes as a reason to
// reject the whole text.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Each row holds the name, the type, the text default and the integer default. Rows must stay in
// the order of the Key enum. The colour default is in lower case, which works because TextToColor
// ignores case.
constexpr std::array<SettingKey, 16> kSettingKeys{{
    {"fontname", KeyType::Text, "arial", 0},
    {"fontsize", KeyType::Integer, "", 7},
    {"fontcolor", KeyType::Colour, "clblack", 0},
    {"fontstyle", KeyType::FontStyle, "", 0},
    {"ontop", KeyType::Switch, "", 0},
    {"title", KeyType::Switch, "", 1},
    {"keep", KeyType::Switch, "", 1},
    {"width", KeyType::Integer, "", 320},
    {"height", KeyType::Integer, "", 160},
    // The real defaults of left and top centre the window; the caller works
    // them out from the screen and passes them in.
    {"left", KeyType::Integer, "", 0},
    {"top", KeyType::Integer, "", 0},
    {"font", KeyType::Integer, "", 7},
    {"tabcount", KeyType::Integer, "", 0},
    {"tabnum", KeyType::Integer, "", 0},
    {"indir", KeyType::Text, "", 0},
    {"outdir", KeyType::Text, "", 0},
}};

// KeyInfo indexes the table by the enum, so both must list every key alike.
constexpr bool NamedAt(Key key, std::string_view name) {
  return kSettingKeys[static_cast<std::size_t>(key)].name == name;
}
// Ties the table's length to the last enum value, so a key added after outdir must move this check
// along with the array size.
static_assert(static_cast<std::size_t>(Key::outdir) + 1 == kSettingKeys.size());
// Two swapped rows would pass the length check but give one key the other's name and default;
// comparing each name stops that at compile time.
static_assert(NamedAt(Key::fontname, "fontname") && NamedAt(Key::fontsize, "fontsize") &&
              NamedAt(Key::fontcolor, "fontcolor") && NamedAt(Key::fontstyle, "fontstyle") &&
              NamedAt(Key::ontop, "ontop") && NamedAt(Key::title, "title") && NamedAt(Key::keep, "keep") &&
              NamedAt(Key::width, "width") && NamedAt(Key::height, "height") && NamedAt(Key::left, "left") &&
              NamedAt(Key::top, "top") && NamedAt(Key::font, "font") && NamedAt(Key::tabcount, "tabcount") &&
              NamedAt(Key::tabnum, "tabnum") && NamedAt(Key::indir, "indir") && NamedAt(Key::outdir, "outdir"));

// A value outside the enum makes at() throw std::out_of_range instead of reading past the table.
const SettingKey& KeyInfo(Key key) { return kSettingKeys.at(static_cast<std::size_t>(key)); }

// The whole text must be a number: blanks are allowed in front, but "12 " and "- 5" give none. A
// leading zero does not mean octal, so "010" is 10.
std::optional<std::int32_t> ParseSettingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);

  std::size_t prefix = 0;
  if (!rest.empty() && (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X'))
    prefix = 1;
  else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X'))
    prefix = 2;

  if (prefix != 0) {
    const std::string_view digits = rest.substr(prefix);
    // Leading zeros count towards the eight digits. Eight digits fill 32 bits exactly, so the
    // shifts below lose nothing.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return std::nullopt;
      bits = (bits << 4) | static_cast<std::uint32_t>(d);
    }
    // A minus negates the 32-bit pattern, wrapping: every hex text of up to
    // eight digits reads as a number instead of failing at the edges.
    if (negative) bits = 0u - bits;
    // Patterns with the top bit set come out negative: "$FFFFFFFF" and "-$1" both give -1, and
    // "$FF000005" gives the theme colour clWindow.
    return static_cast<std::int32_t>(bits);
  }

  // Reached by an empty or blank text and by a lone sign.
  if (rest.empty()) return std::nullopt;
  // This is 2147483648, one more than the largest int32, because the smallest int32 has that
  // magnitude.
  constexpr std::int64_t kMaxMagnitude = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return std::nullopt;
    // The magnitude is at most 2147483648 before this step, so the product fits easily in 64 bits.
    magnitude = magnitude * 10 + (c - '0');
    // Already out of range whatever follows; stopping keeps long texts cheap.
    if (magnitude > kMaxMagnitude) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // Only 2147483648 without a minus can fail here; "-2147483648" passes.
  if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string IntegerToText(std::int32_t value) { return std::to_string(value); }

// Serves both directions: a name listed here is written instead of a number and accepted when
// read. The size must equal the number of rows, as spare slots would become blank entries.
constexpr std::array<NamedColor, 52> kNamedColors{{
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", clMoneyGreen},
    {"clSkyBlue", clSkyBlue},
    {"clCream", clCream},
    {"clMedGray", clMedGray},
    {"clActiveBorder", clActiveBorder},
    {"clActiveCaption", clActiveCaption},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clBackground", clBackground},
    {"clBtnFace", clBtnFace},
    {"clBtnHighlight", clBtnHighlight},
    {"clBtnShadow", clBtnShadow},
    {"clBtnText", clBtnText},
    {"clCaptionText", clCaptionText},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", clGradientActiveCaption},
    {"clGradientInactiveCaption", clGradientInactiveCaption},
    {"clGrayText", clGrayText},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clHotLight", clHotLight},
    {"clInactiveBorder", clInactiveBorder},
    {"clInactiveCaption", clInactiveCaption},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clInfoBk", clInfoBk},
    {"clInfoText", clInfoText},
    {"clMenu", clMenu},
    {"clMenuBar", clMenuBar},
    {"clMenuHighlight", clMenuHighlight},
    {"clMenuText", clMenuText},
    {"clNone", clNone},
    {"clScrollBar", clScrollBar},
    {"cl3DDkShadow", cl3DDkShadow},
    {"cl3DLight", cl3DLight},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clWindowText", clWindowText},
}};

// A colour without a name is written as eight hex digits, which TextToColor reads back to the same
// value: RgbColor(18, 52, 86) becomes "$00563412".
std::string ColorToText(TColor color) {
  for (const NamedColor& named : kNamedColors)
    if (named.value == color) return std::string(named.name);
  // Room for "$", eight digits and the closing NUL.
  char text[10];
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(color)));
  return text;
}

// Names match in any case but are not trimmed, so " clRed" throws. Any 32-bit number is accepted,
// whatever its top byte: "clred", "$FF" and "255" all give clRed.
TColor TextToColor(std::string_view text) {
  for (const NamedColor& named : kNamedColors)
    if (EqualsIgnoringAsciiCase(text, named.name)) return named.value;
  if (const auto value = ParseSettingInteger(text)) return *value;
  throw ESettingsError("'" + std::string(text) + "' is not a valid integer value");
}

// Bold is bit 0 and italic bit 1, so both together give 3.
int StyleToCode(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

std::optional<BoldItalic> CodeToStyle(std::int32_t code) {
  // Other codes are refused rather than masked; 5 would otherwise pass for bold.
  if (code < 0 || code > 3) return std::nullopt;
  return BoldItalic{(code & 1) != 0, (code & 2) != 0};
}
