/*
 * Checks the conversions between setting text and values in both directions: integers, colours and
 * font style codes. The tests run on tables of input and expected result, and the integer table
 * feeds a parameterised test, so each of its rows passes or fails alone. The other tests loop over
 * their rows and put the current one in a trace, which names it when a check fails. Where a value
 * can be written and read, the result of one conversion goes through the other to show that
 * nothing is lost.
 */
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

// ---- The integer rule ----

struct IntegerCase {
  std::string text;
  // Empty means the text must be refused, which keeps a failed read apart from a genuine 0.
  std::optional<std::int32_t> expected;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// IntegerCase. PrintToString escapes the text, which makes tabs and NUL characters visible in a
// failure.
void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " -> "
      << (c.expected ? std::to_string(*c.expected) : "unreadable");
}

// Leading zeros are free in decimal but count towards the 8 hex digits: "$00000001" reads as 1,
// "$000000001" is refused. Hex gives a bit pattern, so "$FFFFFFFF" is -1 and "-$FFFFFFFF" is 1,
// while negating $80000000 wraps back to kMin. The s suffix keeps an embedded NUL in the string,
// and "\0" "1" is split because "\01" would be a single octal escape.
const std::vector<IntegerCase> kIntegerCases = {
    // Decimal.
    {"0", 0}, {"1", 1}, {"-0", 0}, {"+5", 5}, {"-5", -5}, {"007", 7}, {"320", 320},
    {"2147483647", kMax}, {"+2147483647", kMax}, {"-2147483648", kMin},
    {"00000000002147483647", kMax},
    {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
    {"99999999999999999999999", std::nullopt},
    // Blanks in front only.
    {" 1", 1}, {"\t1", 1}, {" \t -7", -7}, {"   $10", 16},
    {"1 ", std::nullopt}, {"1\t", std::nullopt}, {" 1 ", std::nullopt}, {"\n1", std::nullopt}, {"\v1", std::nullopt},
    {"- 1", std::nullopt}, {"+ 1", std::nullopt},
    // Hexadecimal: every prefix, either case of digits, up to 8 digits.
    {"$1", 1}, {"x1", 1}, {"X1", 1}, {"0x1", 1}, {"0X1", 1},
    {"$ff", 255}, {"$FF", 255}, {"xaBc", 0xABC}, {"0x0", 0}, {"$00000001", 1},
    {"$7FFFFFFF", kMax}, {"$80000000", kMin}, {"$FFFFFFFF", -1}, {"0xFFFFFFFE", -2},
    {"$123456789", std::nullopt}, {"$000000001", std::nullopt},
    {"$", std::nullopt}, {"x", std::nullopt}, {"0x", std::nullopt}, {"0X", std::nullopt},
    {"$G", std::nullopt}, {"0x1G", std::nullopt}, {"$-1", std::nullopt}, {"$ 1", std::nullopt},
    {"00x1", std::nullopt}, {"0b1", std::nullopt}, {"#FF", std::nullopt}, {"h1", std::nullopt},
    // A sign before hex negates the 32-bit pattern, wrapping round in 32 bits.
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
    // kMin is the telling row: its magnitude, 2147483648, does not fit in 32 signed bits, so a
    // reader that negates last must not overflow on it.
    EXPECT_EQ(ParseSettingInteger(IntegerToText(value)), value);
  }
}

// ---- Colours ----

std::string WithCase(std::string_view s, bool upper) {
  std::string out(s);
  // toupper and tolower are undefined for negative values other than EOF, hence the step through
  // unsigned char.
  for (char& c : out) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                  : std::tolower(static_cast<unsigned char>(c)));
  return out;
}

TEST(NamedColors, The52NamesAndValuesGiveEachOtherInAnyCase) {
  ASSERT_EQ(kNamedColors.size(), 52u);
  // This set tells case apart. Two names differing only in case would instead fail the lookup
  // below, or the count of values if they shared one.
  std::set<std::string_view> names;
  std::set<TColor> values;
  for (const NamedColor& c : kNamedColors) {
    SCOPED_TRACE(c.name);
    names.insert(c.name);
    values.insert(c.value);
    EXPECT_EQ(ColorToText(c.value), c.name);
    EXPECT_EQ(TextToColor(c.name), c.value);
    EXPECT_EQ(TextToColor(WithCase(c.name, true)), c.value);
    EXPECT_EQ(TextToColor(WithCase(c.name, false)), c.value);
  }
  EXPECT_EQ(names.size(), 52u);  // none twice: each name and value has one partner
  EXPECT_EQ(values.size(), 52u);
}

// Hex above $7FFFFFFF gives a negative colour, so "-1" and "$FFFFFFFF" are the same one. 536870911
// is $1FFFFFFF in decimal.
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
  // Whatever spelling was read, writing gives the table's own name.
  EXPECT_EQ(ColorToText(TextToColor("$000000FF")), "clRed");
  EXPECT_EQ(ColorToText(TextToColor("CLRED")), "clRed");
}

TEST(TextToColor, UnreadableTextFailsWithItsText) {
  // " clRed" fails although " 255" is read: blanks may lead an integer but not a name.
  for (const std::string text : {"red", "", " ", "clRed ", " clRed", "cl Red", "clRed2", "$", "0x123456789",
                                 "2147483648", "1 ", "cl\xC3\xA9Red"}) {
    SCOPED_TRACE(text);
    try {
      TextToColor(text);
      ADD_FAILURE() << "no failure";
    } catch (const ESettingsError& e) {
      // The message must quote the text unchanged, blanks included.
      EXPECT_EQ(std::string(e.what()), "'" + text + "' is not a valid integer value");
    }
  }
}

TEST(ColorToText, ColoursOutsideTheTableAsEightUpperCaseHexDigits) {
  // The patterns are unsigned because values such as 0xFF000099 exceed kMax and could not
  // initialise a signed 32-bit field in braces.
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
    // Stops the test here, since reading an empty optional below would be undefined.
    ASSERT_TRUE(style.has_value());
    EXPECT_EQ(style->bold, row.bold);
    EXPECT_EQ(style->italic, row.italic);
  }
}

TEST(StyleCodes, OtherCodesMeanNoStyle) {
  // 5 and 7 would pass as 1 and 3 if only the two low bits were looked at, so the whole code has
  // to be compared.
  for (std::int32_t code : {-1, 4, 5, 7, 255, kMax, kMin}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(CodeToStyle(code).has_value());
  }
}

}  // namespace
