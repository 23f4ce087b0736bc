/*
 * Checks how one value is looked up in the text of a settings file. Each table row gives the raw
 * bytes, the section and key asked for, and the expected result; a single parameterised test
 * writes the bytes to a new folder and calls GetPrivateProfileString once. Two further tests cover
 * the length limit on the default and things in the file's place that are not regular files.
 */
#include <sys/stat.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "profile.h"
#include "settings_test_support.h"

using namespace std::string_literals;

namespace {

constexpr std::string_view kDefault = "dflt";

struct ReadCase {
  std::string name;
  std::optional<std::string> file;  // nullopt: no file at all
  std::string section;
  std::string key;
  std::string expected;
  // Rows may leave this out; only the row about trailing spaces in the default gives its own. The
  // braces are needed because std::string converts from a string_view only explicitly.
  std::string def{kDefault};
};

// Lets GoogleTest name the row in its messages instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Must stay above kReadCases, which copies it while being built: globals in one source file are
// initialised from top to bottom.
const std::string k2047(2047, 'v');

// The order of steps is trim, unquote, cut. In CutAfterTrimming, cutting first would keep three
// blanks and only 2044 of the 2047 characters. In CutAfterUnquoting the quoted text is 2049 long,
// so cutting first would drop the closing quote and leave the opening one in the value. A pair of
// quotes needs two characters, so a value that is a single quote mark stays. Strings holding a NUL
// need the s suffix, or they would end at it.
const std::vector<ReadCase> kReadCases = {
    // Missing pieces give the default.
    {"MissingFile", std::nullopt, "pindoble", "a", "dflt"},
    {"DefaultLosesTrailingSpaces", std::nullopt, "pindoble", "a", "one two", "one two  "},
    {"EmptyFile", "", "pindoble", "a", "dflt"},
    {"MissingSection", "[other]\r\na=1\r\n", "pindoble", "a", "dflt"},
    {"MissingKey", "[pindoble]\r\nb=1\r\n", "pindoble", "a", "dflt"},
    {"KeyOnlyInLaterSection", "[pindoble]\r\nb=1\r\n[other]\r\na=1\r\n", "pindoble", "a", "dflt"},
    {"KeyBeforeAnyHeaderIsInNoSection", "a=1\r\n[pindoble]\r\n", "pindoble", "a", "dflt"},
    {"PlainKey", "[pindoble]\r\na=1\r\n", "pindoble", "a", "1"},
    {"KeysInAnyOrder", "[pindoble]\r\nc=3\r\nb=2\r\na=1\r\n", "pindoble", "a", "1"},
    {"EmptyValueIsNoDefault", "[pindoble]\r\na=\r\n", "pindoble", "a", ""},
    {"BlankValueIsEmpty", "[pindoble]\r\na= \t \r\n", "pindoble", "a", ""},
    {"ValueKeepsLaterEquals", "[pindoble]\r\na=b=c\r\n", "pindoble", "a", "b=c"},
    {"ValueKeepsInnerBlanks", "[pindoble]\r\na=Courier  New\r\n", "pindoble", "a", "Courier  New"},
    // Case of section and key names.
    {"SectionCaseIgnored", "[PinDoble]\r\na=1\r\n", "pindoble", "a", "1"},
    {"KeyCaseIgnored", "[pindoble]\r\nFontName=x\r\n", "pindoble", "FONTNAME", "x"},
    {"ValueCaseKept", "[pindoble]\r\na=MiXeD\r\n", "pindoble", "a", "MiXeD"},
    // Blanks around names and values.
    {"BlanksAroundSectionName", " \t[ \tpindoble \t] \t\r\na=1\r\n", "pindoble", "a", "1"},
    {"BlanksAroundKeyAndValue", "[pindoble]\r\n \t a \t= \t x y \t \r\n", "pindoble", "a", "x y"},
    {"VerticalTabIsABlank", "\v[\vpindoble\v]\v\r\n\v a\v=\v x\vy \v\r\n", "pindoble", "a", "x\vy"},
    {"BlanksAroundGivenNames", "[pindoble]\r\na=1\r\n", " \vpindoble\t", "\ta ", "1"},
    {"BlankInsideKeyMatters", "[pindoble]\r\nfont name=1\r\n", "pindoble", "fontname", "dflt"},
    {"TextAfterHeaderIgnored", "[pindoble] ; ours\r\na=1\r\n", "pindoble", "a", "1"},
    {"HeaderWithoutCloseOpensSection", " [ pindoble \t\r\na=1\r\n", "pindoble", "a", "1"},
    {"EmptySectionName", "[]\r\na=1\r\n", "", "a", "1"},
    // Quotes: one matching pair comes off.
    {"DoubleQuotes", "[pindoble]\r\na=\" x \"\r\n", "pindoble", "a", " x "},
    {"SingleQuotes", "[pindoble]\r\na='x'\r\n", "pindoble", "a", "x"},
    {"QuotesAfterTrimming", "[pindoble]\r\na=  \"x\"  \r\n", "pindoble", "a", "x"},
    {"MismatchedQuotesStay", "[pindoble]\r\na=\"x'\r\n", "pindoble", "a", "\"x'"},
    {"OpeningQuoteOnlyStays", "[pindoble]\r\na=\"x\r\n", "pindoble", "a", "\"x"},
    {"ClosingQuoteOnlyStays", "[pindoble]\r\na=x\"\r\n", "pindoble", "a", "x\""},
    {"SingleQuoteCharStays", "[pindoble]\r\na=\"\r\n", "pindoble", "a", "\""},
    {"TwoQuotesGiveEmpty", "[pindoble]\r\na=''\r\n", "pindoble", "a", ""},
    {"OnlyOnePairComesOff", "[pindoble]\r\na=\"\"x\"\"\r\n", "pindoble", "a", "\"x\""},
    {"OtherMarkInsideStays", "[pindoble]\r\na=\"'\"\r\n", "pindoble", "a", "'"},
    // Only the first section and the first key of a name count.
    {"FirstSectionWins", "[pindoble]\r\na=1\r\n[PINDOBLE]\r\na=2\r\n", "pindoble", "a", "1"},
    {"LaterSectionOfNameIgnored", "[pindoble]\r\nb=1\r\n[pindoble]\r\na=2\r\n", "pindoble", "a", "dflt"},
    {"FirstKeyWins", "[pindoble]\r\na=1\r\nA=2\r\n", "pindoble", "a", "1"},
    // Comments and lines without "=".
    {"CommentIsNoKey", "[pindoble]\r\n;a=1\r\n", "pindoble", "a", "dflt"},
    {"CommentMatchesNoKeyEvenItsOwn", "[pindoble]\r\n;a=1\r\n", "pindoble", ";a", "dflt"},
    {"IndentedCommentIsNoKey", "[pindoble]\r\n \t;a=1\r\n", "pindoble", "a", "dflt"},
    {"KeyAfterComment", "[pindoble]\r\n;a=1\r\na=2\r\n", "pindoble", "a", "2"},
    {"SemicolonInsideValueStays", "[pindoble]\r\na=1 ; two\r\n", "pindoble", "a", "1 ; two"},
    {"LineWithoutEqualsIsNoKey", "[pindoble]\r\na\r\n", "pindoble", "a", "dflt"},
    {"LineWithoutEqualsSkipped", "[pindoble]\r\na 1\r\na=2\r\n", "pindoble", "a", "2"},
    // Line breaks.
    {"LoneLf", "[pindoble]\na=1\nb=2\n", "pindoble", "b", "2"},
    {"LoneCr", "[pindoble]\ra=1\rb=2\r", "pindoble", "a", "1"},
    {"MixedBreaks", "[pindoble]\r\na=1\rb=2\nc=3", "pindoble", "b", "2"},
    {"LfCrIsTwoBreaks", "[pindoble]\n\ra=1\n\r", "pindoble", "a", "1"},
    {"NoFinalBreak", "[pindoble]\r\na=1", "pindoble", "a", "1"},
    {"HeaderAtEndOfFile", "[pindoble]", "pindoble", "a", "dflt"},
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBF[pindoble]\r\na=1\r\n", "pindoble", "a", "1"},
    // Long values are cut at 2047 characters, after trimming and unquoting.
    {"Value2047Whole", "[pindoble]\r\na=" + k2047 + "\r\n", "pindoble", "a", k2047},
    {"Value2048Cut", "[pindoble]\r\na=" + k2047 + "w\r\n", "pindoble", "a", k2047},
    {"Value5000Cut", "[pindoble]\r\na=" + std::string(5000, 'v') + "\r\n", "pindoble", "a", k2047},
    {"CutAfterTrimming", "[pindoble]\r\na=   " + k2047 + "   \r\n", "pindoble", "a", k2047},
    {"CutAfterUnquoting", "[pindoble]\r\na=\"" + k2047 + "\"\r\n", "pindoble", "a", k2047},
    {"NulIsAValueByte", "[pindoble]\r\na=x\0y\r\n"s, "pindoble", "a", "x\0y"s},
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, GivesValueOrDefault) {
  const ReadCase& c = GetParam();
  const std::filesystem::path path = FreshFolder() / "control.ini";
  // No file and an empty file are separate rows: without a value here the path is left missing.
  if (c.file) WriteBytes(path, *c.file);
  EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.def, path), c.expected);
}

// The row name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ProfileRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

// The limit applies to whatever is returned, not just to text found in a file: 3000 characters of
// default come back as 2047.
TEST(ProfileReadDefault, LongDefaultIsCutToo) {
  const std::filesystem::path path = FreshFolder() / "control.ini";
  EXPECT_EQ(GetPrivateProfileString("pindoble", "a", std::string(3000, 'd'), path),
            std::string(2047, 'd'));
}

// Things in the file's place that are no regular file read as a missing file,
// and a FIFO does not block the reader.
TEST(ProfileReadDefault, NonRegularFileGivesDefault) {
  const std::filesystem::path folder = FreshFolder();
  std::filesystem::create_directory(folder / "dir.ini");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here. A reader
  // that did so would hang this test rather than fail it.
  ASSERT_EQ(mkfifo((folder / "fifo.ini").c_str(), 0600), 0);
  // A regular file used as a folder: opening "file/below.ini" fails because "file" is not a
  // directory, and that too must count as a missing file.
  WriteBytes(folder / "file", "x");
  for (const char* name : {"dir.ini", "fifo.ini", "file/below.ini"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(GetPrivateProfileString("pindoble", "a", kDefault, folder / name), kDefault);
  }
}

}  // namespace
