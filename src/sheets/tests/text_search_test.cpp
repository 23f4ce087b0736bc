// Find's matching rule: the same matches in a sheet file's bytes as in the
// editor's UTF-16 text, case and accents ignored, never across a break.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "sheets_test_support.h"
#include "text_search.h"

namespace sheets_test {
namespace {

// Needs valid UTF-8: the lead byte alone decides the length, and the bytes after it are read
// without a check. The tests with broken bytes therefore stay away from this helper.
std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c;
    int n;
    if (b < 0x80) { c = b; n = 1; }
    else if (b < 0xE0) { c = b & 0x1F; n = 2; }
    else if (b < 0xF0) { c = b & 0x0F; n = 3; }
    else { c = b & 0x07; n = 4; }
    // Each further byte adds its low six bits. C3 A9 starts as 3 and becomes 3 * 64 + 0x29 = 0xE9.
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    if (c >= 0x10000) {
      // Code points from 0x10000 up need a surrogate pair. U+1F600 leaves 0xF600 after the
      // subtraction; its upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += static_cast<std::size_t>(n);
  }
  return out;
}

struct MatchCase {
  const char* name;
  std::string needle;
  std::string text;        // valid UTF-8, no breaks other than "\n"
  std::string matched;     // the text of the first match, empty for none
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class Matching : public ::testing::TestWithParam<MatchCase> {};

// Searches the same text in both encodings and compares the matched text, not the offsets, since
// those count bytes on one side and UTF-16 units on the other. In PrecomposedAccentIgnored the
// match is 3 to 8 in bytes but 3 to 7 in units.
TEST_P(Matching, BytesAndEditorTextAgree) {
  const MatchCase& c = GetParam();
  const SearchPattern fromUtf8(c.needle);
  // The converted needle is a temporary that is gone after this statement, so the pattern has to
  // be complete by then and must not hold on to the view.
  const SearchPattern fromUtf16(std::u16string_view(Utf16(c.needle)));
  const SearchMatch bytes = fromUtf8.FirstInUtf8(c.text);
  const std::u16string text16 = Utf16(c.text);
  const SearchMatch units = fromUtf16.FirstInUtf16(text16, 0);
  ASSERT_EQ(bytes.Found(), !c.matched.empty());
  ASSERT_EQ(units.Found(), !c.matched.empty());
  if (!bytes.Found()) return;
  EXPECT_EQ(c.text.substr(bytes.begin, bytes.end - bytes.begin), c.matched);
  EXPECT_EQ(text16.substr(units.begin, units.end - units.begin), Utf16(c.matched));
}

// A match takes in the combining accents that follow its last letter, so DecomposedAccentTakenIn
// expects six bytes for a needle of four. In FirstOfSeveral the lower-case result proves that the
// match at 2 was taken and not the AB at 6.
INSTANTIATE_TEST_SUITE_P(
    Cases, Matching,
    ::testing::Values(
        MatchCase{"CaseIgnored", "Dentist", "call the DENTIST today", "DENTIST"},
        MatchCase{"FirstOfSeveral", "ab", "xxabyyAB", "ab"},
        MatchCase{"PrecomposedAccentIgnored", "cafe", "un caf\xC3\xA9 noir", "caf\xC3\xA9"},
        MatchCase{"AccentInTheNeedleToo", "CAF\xC3\x89", "cafe", "cafe"},
        MatchCase{"DecomposedAccentTakenIn", "cafe", "cafe\xCC\x81!", "cafe\xCC\x81"},
        MatchCase{"AccentBetweenLettersPassedOver", "ne", "n\xCC\x83" "e", "n\xCC\x83" "e"},
        MatchCase{"GreekTonosAndCase", "\xCE\xB1\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1", "\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91",
                  "\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91"},
        MatchCase{"CyrillicCase", "\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x9C\xD0\x98\xD0\xA0", "\xD0\x9C\xD0\x98\xD0\xA0"},
        MatchCase{"BeyondTheBasicPlane", "\xF0\x9F\x98\x80x", "a\xF0\x9F\x98\x80X", "\xF0\x9F\x98\x80X"},
        MatchCase{"NeverAcrossABreak", "ab", "a\nb", ""},
        MatchCase{"NeedleWithABreakMatchesNothing", "a\nb", "a\nb", ""},
        MatchCase{"NotThere", "zebra", "a dentist", ""},
        MatchCase{"LongerThanTheText", "dentists", "dentist", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SearchBytes, BytesThatAreNotUtf8MatchNothingAndHideNoMatchAfterThem) {
  const SearchPattern p(std::string_view("ab"));
  EXPECT_FALSE(p.FirstInUtf8("a\xFF" "b").Found());
  EXPECT_FALSE(p.FirstInUtf8("a\xC3" "b").Found()) << "a lead byte without its continuation";
  // The explicit length keeps the b, which a plain literal would lose behind the NUL.
  EXPECT_FALSE(p.FirstInUtf8(std::string_view("a\0b", 3)).Found());
  EXPECT_FALSE(p.FirstInUtf8("a\rb").Found());
  // The stray lead byte claims one more byte, yet the a after it must not be swallowed: the match
  // starts at 1. The upper-case AB behind the U+2028 is a second match that must not win.
  const SearchMatch m = p.FirstInUtf8("\xC3" "ab\xE2\x80\xA8" "AB");
  ASSERT_TRUE(m.Found());
  EXPECT_EQ(m.begin, 1u);
  // Byte 2 is the b, so no whole match is left from there on.
  EXPECT_EQ(p.FirstInUtf8("\xC3" "ab", 2).Found(), false) << "from a later byte";
  // The editor shows U+2028 as a break and escapes U+10FFxx: no match spans them.
  EXPECT_FALSE(p.FirstInUtf8("a\xE2\x80\xA8" "b").Found());
  // These four bytes decode to U+10FF01, so here even a needle identical to the text finds
  // nothing.
  EXPECT_FALSE(SearchPattern(std::string_view("\xF4\x8F\xBC\x81")).FirstInUtf8("\xF4\x8F\xBC\x81").Found());
}

// Matches start at 0, 3 and 4. The position given to FirstInUtf16 is the earliest start allowed,
// while LastInUtf16 wants a start below its position and lets the match run past it: with 4 it
// finds the one at 3, which ends at 5.
TEST(SearchEditorText, FirstFromAndLastBefore) {
  const SearchPattern p(std::u16string_view(u"aa"));
  const std::u16string text = u"aa.aAa";
  EXPECT_EQ(p.FirstInUtf16(text, 0).begin, 0u);
  EXPECT_EQ(p.FirstInUtf16(text, 1).begin, 3u);
  EXPECT_EQ(p.FirstInUtf16(text, 4).begin, 4u) << "matches may overlap";
  EXPECT_FALSE(p.FirstInUtf16(text, 5).Found());
  EXPECT_EQ(p.LastInUtf16(text, text.size()).begin, 4u);
  EXPECT_EQ(p.LastInUtf16(text, 4).begin, 3u);
  EXPECT_EQ(p.LastInUtf16(text, 3).begin, 0u);
  EXPECT_FALSE(p.LastInUtf16(text, 0).Found());
  // A lone surrogate is no letter; the one after it still matches.
  const std::u16string broken{u'a', char16_t(0xD800), u'a', u'a'};
  // The match is the pair at 2 and 3; the a at 0 must not join the one at 2 across the surrogate.
  EXPECT_EQ(p.FirstInUtf16(broken, 0).begin, 2u);
}

TEST(SearchPatternTest, NothingToLookForWithoutLetters) {
  EXPECT_TRUE(SearchPattern(std::string_view("")).Empty());
  // Accents are ignored in matching, so a needle made of nothing else has no letter left to
  // compare.
  EXPECT_TRUE(SearchPattern(std::string_view("\xCC\x81\xCC\x83")).Empty()) << "accents alone";
  EXPECT_FALSE(SearchPattern(std::string_view(" ")).Empty());
}

class SheetFilesSearch : public SheetFolderTest {};

TEST_F(SheetFilesSearch, FirstFileInTheGivenOrderThatHoldsAMatch) {
  const auto folder = FreshFolder("search");
  std::vector<std::string> paths;
  const char* texts[] = {"nothing", "a Dentist", "missing", "dentist again"};
  for (int i = 0; i < 4; ++i) {
    paths.push_back((folder / (std::to_string(i) + ".pnb")).string());
    // Number 2 is listed but never written, so the search has to pass over a path that cannot be
    // opened.
    if (i != 2) WriteBytes(paths.back(), texts[i]);
  }
  std::filesystem::create_directory(folder / "dir.pnb");
  // Inserted in front, the folder moves each sheet up by one, and the result counts positions in
  // the list, not sheet numbers. "a Dentist" from 1.pnb is therefore found at 2, and in the
  // reversed list "dentist again" comes first, at 0.
  paths.insert(paths.begin(), (folder / "dir.pnb").string());  // a folder holds no match
  const SearchPattern p(std::string_view("dentist"));
  std::atomic<bool> cancel{false};
  EXPECT_EQ(FirstSheetWithMatch(p, paths, cancel), 2);
  const std::vector<std::string> reversed(paths.rbegin(), paths.rend());
  EXPECT_EQ(FirstSheetWithMatch(p, reversed, cancel), 0);
  EXPECT_EQ(FirstSheetWithMatch(SearchPattern(std::string_view("zebra")), paths, cancel), -1);
  // Set before the call, the flag wins over a match that is there. The answer -1 also means no
  // match, so a caller that must tell the two apart has to look at the flag.
  cancel = true;
  EXPECT_EQ(FirstSheetWithMatch(p, paths, cancel), -1) << "a cancelled search reports nothing";
}

}  // namespace
}  // namespace sheets_test
