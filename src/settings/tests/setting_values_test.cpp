#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "setting_values.h"

using namespace std::string_literals;

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// ---- The key table ----

struct KeyRow {
  Key key;
  std::string_view name;
  KeyType type;
  std::string_view textDefault;
  std::int32_t intDefault;
};

const std::vector<KeyRow> kExpectedKeys = {
    {Key::fontname, "fontname", KeyType::Text, "arial", 0},
    {Key::fontsize, "fontsize", KeyType::Integer, "", 7},
    {Key::fontcolor, "fontcolor", KeyType::Colour, "clblack", 0},
    {Key::fontstyle, "fontstyle", KeyType::FontStyle, "", 0},
    {Key::ontop, "ontop", KeyType::Switch, "", 0},
    {Key::title, "title", KeyType::Switch, "", 1},
    {Key::keep, "keep", KeyType::Switch, "", 1},
    {Key::width, "width", KeyType::Integer, "", 320},
    {Key::height, "height", KeyType::Integer, "", 160},
    {Key::left, "left", KeyType::Integer, "", 0},
    {Key::top, "top", KeyType::Integer, "", 0},
    {Key::font, "font", KeyType::Integer, "", 7},
    {Key::tabcount, "tabcount", KeyType::Integer, "", 0},
    {Key::tabnum, "tabnum", KeyType::Integer, "", 0},
    {Key::indir, "indir", KeyType::Text, "", 0},
    {Key::outdir, "outdir", KeyType::Text, "", 0},
};

TEST(SettingKeys, TableHoldsEveryKeyInExitOrderWithItsDefault) {
  ASSERT_EQ(kSettingKeys.size(), kExpectedKeys.size());
  for (std::size_t i = 0; i < kExpectedKeys.size(); ++i) {
    const KeyRow& row = kExpectedKeys[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kSettingKeys[i].name, row.name);
    EXPECT_EQ(kSettingKeys[i].type, row.type);
    EXPECT_EQ(kSettingKeys[i].textDefault, row.textDefault);
    EXPECT_EQ(kSettingKeys[i].intDefault, row.intDefault);
    EXPECT_EQ(&KeyInfo(row.key), &kSettingKeys[i]);
  }
}

// ---- The integer rule ----

struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " -> "
      << (c.expected ? std::to_string(*c.expected) : "unreadable");
}

const std::vector<IntegerCase> kIntegerCases = {
    // Decimal.
    {"0", 0}, {"1", 1}, {"-0", 0}, {"+5", 5}, {"-5", -5}, {"007", 7}, {"320", 320},
    {"2147483647", kMax}, {"+2147483647", kMax}, {"-2147483648", kMin},
    {"00000000002147483647", kMax},
    {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    // Blanks in front only.
    {" 1", 1}, {"\t1", 1}, {" \t -7", -7}, {"   $10", 16},
    {"1 ", std::nullopt}, {"1\t", std::nullopt}, {" 1 ", std::nullopt}, {"\n1", std::nullopt},
    {"- 1", std::nullopt}, {"+ 1", std::nullopt},
    // Hexadecimal: every prefix, either case of digits, up to 8 digits.
    {"$1", 1}, {"x1", 1}, {"X1", 1}, {"0x1", 1}, {"0X1", 1},
    {"$ff", 255}, {"$FF", 255}, {"xaBc", 0xABC}, {"0x0", 0}, {"$00000001", 1},
    {"$7FFFFFFF", kMax}, {"$80000000", kMin}, {"$FFFFFFFF", -1}, {"0xFFFFFFFE", -2},
    {"$123456789", std::nullopt}, {"$000000001", std::nullopt},
    {"$", std::nullopt}, {"x", std::nullopt}, {"0x", std::nullopt}, {"0X", std::nullopt},
    {"$G", std::nullopt}, {"0x1G", std::nullopt}, {"$-1", std::nullopt}, {"$ 1", std::nullopt},
    {"00x1", std::nullopt}, {"0b1", std::nullopt}, {"#FF", std::nullopt}, {"h1", std::nullopt},
    // A sign before hex negates the 32-bit pattern, wrapping like StrToInt.
    {"+$10", 16}, {"-$1", -1}, {"-0x10", -16}, {"-$FFFFFFFF", 1}, {"-$80000000", kMin},
    // Anything else.
    {"", std::nullopt}, {" ", std::nullopt}, {"+", std::nullopt}, {"-", std::nullopt},
    {"+-1", std::nullopt}, {"--1", std::nullopt}, {"1a", std::nullopt}, {"a1", std::nullopt},
    {"1.0", std::nullopt}, {"1e3", std::nullopt}, {"1,000", std::nullopt}, {"word", std::nullopt},
    {"1\0"s, std::nullopt}, {"\0" "1"s, std::nullopt}, {"\xEF\xBC\x91", std::nullopt},
};

class IntegerRule : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerRule, ReadsExactlyWhatTheRuleAllows) {
  EXPECT_EQ(ParseSettingInteger(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, IntegerRule, ::testing::ValuesIn(kIntegerCases));

TEST(IntegerText, DecimalWithMinusOnlyAndReadsBack) {
  const std::vector<std::pair<std::int32_t, std::string>> rows = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {320, "320"}, {kMax, "2147483647"}, {kMin, "-2147483648"}};
  for (const auto& [value, text] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(IntegerToText(value), text);
    EXPECT_EQ(ParseSettingInteger(IntegerToText(value)), value);
  }
}

// ---- Colours ----

struct ColorRow {
  std::string_view name;
  std::uint32_t value;
};

void PrintTo(const ColorRow& c, std::ostream* os) { *os << c.name; }

// The colour table, in alphabetical order here.
const std::vector<ColorRow> kExpectedColors = {
    {"cl3DDkShadow", 0xFF000015}, {"cl3DLight", 0xFF000016}, {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002}, {"clAppWorkSpace", 0xFF00000C}, {"clAqua", 0x00FFFF00},
    {"clBackground", 0xFF000001}, {"clBlack", 0x00000000}, {"clBlue", 0x00FF0000},
    {"clBtnFace", 0xFF00000F}, {"clBtnHighlight", 0xFF000014}, {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012}, {"clCaptionText", 0xFF000009}, {"clCream", 0x00F0FBFF},
    {"clDefault", 0x20000000}, {"clFuchsia", 0x00FF00FF}, {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C}, {"clGray", 0x00808080}, {"clGrayText", 0xFF000011},
    {"clGreen", 0x00008000}, {"clHighlight", 0xFF00000D}, {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A}, {"clInactiveBorder", 0xFF00000B}, {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013}, {"clInfoBk", 0xFF000018}, {"clInfoText", 0xFF000017},
    {"clLime", 0x0000FF00}, {"clMaroon", 0x00000080}, {"clMedGray", 0x00A4A0A0},
    {"clMenu", 0xFF000004}, {"clMenuBar", 0xFF00001E}, {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007}, {"clMoneyGreen", 0x00C0DCC0}, {"clNavy", 0x00800000},
    {"clNone", 0x1FFFFFFF}, {"clOlive", 0x00008080}, {"clPurple", 0x00800080},
    {"clRed", 0x000000FF}, {"clScrollBar", 0xFF000000}, {"clSilver", 0x00C0C0C0},
    {"clSkyBlue", 0x00F0CAA6}, {"clTeal", 0x00808000}, {"clWhite", 0x00FFFFFF},
    {"clWindow", 0xFF000005}, {"clWindowFrame", 0xFF000006}, {"clWindowText", 0xFF000008},
    {"clYellow", 0x0000FFFF},
};

TEST(NamedColors, TableHoldsThe52ColoursOnceEach) {
  ASSERT_EQ(kExpectedColors.size(), 52u);
  ASSERT_EQ(kNamedColors.size(), 52u);
  std::set<std::string_view> names;
  std::set<TColor> values;
  for (const NamedColor& c : kNamedColors) {
    names.insert(c.name);
    values.insert(c.value);
  }
  EXPECT_EQ(names.size(), 52u);
  EXPECT_EQ(values.size(), 52u);
}

std::string WithCase(std::string_view s, bool upper) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class NamedColorRoundTrip : public ::testing::TestWithParam<ColorRow> {};

TEST_P(NamedColorRoundTrip, NameAndValueGiveEachOther) {
  const ColorRow& row = GetParam();
  const auto value = static_cast<TColor>(row.value);
  const auto it = std::find_if(kNamedColors.begin(), kNamedColors.end(),
                               [&](const NamedColor& c) { return c.name == row.name; });
  ASSERT_NE(it, kNamedColors.end());
  EXPECT_EQ(it->value, value);
  EXPECT_EQ(ColorToText(value), row.name);
  EXPECT_EQ(TextToColor(row.name), value);
  EXPECT_EQ(TextToColor(WithCase(row.name, true)), value);
  EXPECT_EQ(TextToColor(WithCase(row.name, false)), value);
}

INSTANTIATE_TEST_SUITE_P(Rows, NamedColorRoundTrip, ::testing::ValuesIn(kExpectedColors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextToColor, NamesAndIntegersGiveTheColour) {
  const std::vector<std::pair<std::string, TColor>> rows = {
      {"CLRED", clRed},       {"clred", clRed},         {"ClReD", clRed},     {"$000000FF", clRed},
      {"xFF", clRed},         {"0xff", clRed},          {"255", clRed},       {" 255", clRed},
      {"+255", clRed},        {"clblack", clBlack},     {"0", clBlack},       {"$FF000008", clWindowText},
      {"$20000000", clDefault}, {"536870911", clNone},  {"$00002040", 0x00002040},
      {"-1", -1},             {"$FFFFFFFF", -1},
  };
  for (const auto& [text, color] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(TextToColor(text), color);
  }
  EXPECT_EQ(ColorToText(TextToColor("$000000FF")), "clRed");
  EXPECT_EQ(ColorToText(TextToColor("CLRED")), "clRed");
}

TEST(TextToColor, UnreadableTextFailsWithItsText) {
  for (const std::string text : {"red", "", " ", "clRed ", " clRed", "cl Red", "clRed2", "$", "0x123456789",
                                 "2147483648", "1 ", "cl\xC3\xA9Red"}) {
    SCOPED_TRACE(text);
    try {
      TextToColor(text);
      ADD_FAILURE() << "no failure";
    } catch (const ESettingsError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(ColorToText, ColoursOutsideTheTableAsEightUpperCaseHexDigits) {
  const std::vector<std::pair<std::uint32_t, std::string>> rows = {
      {0x00002040, "$00002040"}, {0x00000001, "$00000001"}, {0x0ABCDEF0, "$0ABCDEF0"},
      {0xFF000099, "$FF000099"}, {0xFFFFFFFE, "$FFFFFFFE"}, {0x80000000, "$80000000"},
  };
  for (const auto& [value, text] : rows) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ColorToText(static_cast<TColor>(value)), text);
    EXPECT_EQ(TextToColor(text), static_cast<TColor>(value)) << "reads back";
  }
}

// ---- Font style codes ----

TEST(StyleCodes, FourCodesRoundTrip) {
  struct Row {
    std::int32_t code;
    bool bold;
    bool italic;
  };
  for (const Row& row : {Row{0, false, false}, Row{1, true, false}, Row{2, false, true}, Row{3, true, true}}) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(StyleToCode(row.bold, row.italic), row.code);
    const auto style = CodeToStyle(row.code);
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->bold, row.bold);
    EXPECT_EQ(style->italic, row.italic);
  }
}

TEST(StyleCodes, OtherCodesMeanNoStyle) {
  for (std::int32_t code : {-1, 4, 5, 7, 255, kMax, kMin}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(CodeToStyle(code).has_value());
  }
}

}  // namespace
