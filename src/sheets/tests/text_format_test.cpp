// The bytes a text becomes on disk, and the line-break table of reading.
#include <random>
#include <string>

#include "sheets_test_support.h"

namespace sheets_test {
namespace {

using namespace std::string_literals;

// ---- writing: the text's bytes, nothing added, nothing converted ----

struct WriteCase {
  const char* name;
  // Unset means there is no file yet, which an empty string could not say: that would be an
  // existing file of zero bytes.
  std::optional<std::string> before;  // the file's content before the write, if any
  std::string text;
  std::string bytes;  // spelled out byte by byte
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class WriteFormat : public SheetFolderTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteFormat, FileHoldsExactlyTheTextBytes) {
  const WriteCase& c = GetParam();
  const std::string path = At("1.pnb");
  // Gives the write something to replace. In ShorterTextLeavesNoTail the file must shrink from 22
  // bytes to 2.
  if (c.before) WriteBytes(path, *c.before);

  WriteTextFile(path, c.text);

  EXPECT_EQ(ReadBytes(path), c.bytes);
  EXPECT_EQ(std::filesystem::file_size(path), c.bytes.size());
  // The expected set holds a single name, so a temporary file left over from the write fails here.
  EXPECT_EQ(EntriesIn(folder_), std::set<std::string>{"1.pnb"});
}

// The s suffix keeps the NUL in the last case: as a plain literal the text would end before it and
// hold just x. In LoneBreaksWrittenAsGiven the LF and the CR stay one byte each, five bytes in
// all, because writing converts no breaks.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFormat,
    ::testing::Values(
        WriteCase{"EmptyTextCreatesEmptyFile", std::nullopt, "", ""},
        WriteCase{"EmptyTextEmptiesExistingFile", "old text\r\nmore\r\n", "", ""},
        WriteCase{"TwoLinesAreFourBytes", std::nullopt, "a\r\nb", "\x61\x0D\x0A\x62"},
        WriteCase{"TrailingBreakIsKept", std::nullopt, "a\r\nb\r\n", "\x61\x0D\x0A\x62\x0D\x0A"},
        WriteCase{"ShorterTextLeavesNoTail", "a much longer old text", "ab", "\x61\x62"},
        WriteCase{"LoneBreaksWrittenAsGiven", std::nullopt, "a\nb\rc", "\x61\x0A\x62\x0D\x63"},
        WriteCase{"NoByteOrderMarkAdded", std::nullopt, "\xC3\xA4", "\xC3\xA4"},
        WriteCase{"NulAndInvalidUtf8Kept", std::nullopt, "x\0y\xFF\xFE"s, "\x78\x00\x79\xFF\xFE"s}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading: every break becomes CR LF ----

struct ReadCase {
  const char* name;
  std::string bytes;
  std::string text;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// A CR takes an LF right after it into the same break; any other CR or LF is a break of its own.
// So CR CR LF is a lone CR and then a pair, and LF CR is two breaks because the order is wrong for
// a pair. In Utf8BytesAreNotBreaks the bytes 0x8D and 0x8A are CR and LF with the top bit set,
// which a scanner that drops that bit would take for breaks.
const ReadCase kReadCases[] = {
    {"Empty", "", ""},
    {"NoBreak", "abc", "abc"},
    {"MixedBreaks", "\x61\x0A\x62\x0D\x63\x0D\x0A", "a\r\nb\r\nc\r\n"},
    {"LfCrIsTwoBreaks", "\x0A\x0D", "\r\n\r\n"},
    {"CrCrLfIsTwoBreaks", "\x0D\x0D\x0A", "\r\n\r\n"},
    {"CrLfLfIsTwoBreaks", "\r\n\n", "\r\n\r\n"},
    {"LfLf", "\n\n", "\r\n\r\n"},
    {"CrCr", "\r\r", "\r\n\r\n"},
    {"LoneCrAtEnd", "a\r", "a\r\n"},
    {"LoneLfAtStart", "\na", "\r\na"},
    {"CrLfUnchanged", "one\r\ntwo\r\n\r\nthree", "one\r\ntwo\r\n\r\nthree"},
    {"CrLfThenLoneLf", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
    {"ByteOrderMarkIsText", "\xEF\xBB\xBFhi\n", "\xEF\xBB\xBFhi\r\n"},
    {"NulBytesKept", "a\0b\nc\0"s, "a\0b\r\nc\0"s},
    {"NulBeforeLoneCr", "\0\r"s, "\0\r\n"s},
    {"Utf8BytesAreNotBreaks", "\xC3\x8D\xC2\x8A\n", "\xC3\x8D\xC2\x8A\r\n"},
};

class ReadFormat : public SheetFolderTest, public ::testing::WithParamInterface<ReadCase> {};

// Takes each row through a real file, while ToCrLfMatchesTheTable hands the same row straight to
// the converter. If this one fails alone, look at the file reading first.
TEST_P(ReadFormat, ReadTextFileTurnsBreaksIntoCrLf) {
  const std::string path = At("2.pnb");
  WriteBytes(path, GetParam().bytes);
  EXPECT_EQ(ReadTextFile(path), GetParam().text);
  EXPECT_EQ(ReadBytes(path), GetParam().bytes) << "reading changed the file";
}

TEST_P(ReadFormat, ToCrLfMatchesTheTable) { EXPECT_EQ(ToCrLf(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Cases, ReadFormat, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table written as plainly as possible, to check the fast scanner against.
std::string ReferenceCrLf(const std::string& in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      out += "\r\n";
      // Steps over the LF of a pair so that it is not counted again. For CR CR LF the first CR
      // sees another CR and stays alone, the second skips its LF, and the result is two breaks.
      // The size check covers a CR that ends the text.
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
    } else if (in[i] == '\n') {
      out += "\r\n";
    } else {
      out += in[i];
    }
  }
  return out;
}

TEST(ToCrLfRandom, AgreesWithTheTableOnRandomTexts) {
  // The fixed seed repeats the same texts on each run with the same standard library, so the round
  // number in a failure leads back to its text.
  std::mt19937 rng(20240611);
  // Few letters and many breaks, so every neighbourhood of CR, LF and NUL occurs,
  // at every distance from the ends and across long runs without breaks.
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0'};
  // Both ends are included, so 0 to 4 covers the five letters. A letter added to the alphabet is
  // never picked unless the upper end grows too.
  std::uniform_int_distribution<int> pick(0, 4);
  std::uniform_int_distribution<int> length(0, 400);
  std::uniform_int_distribution<int> run(0, 300);
  for (int round = 0; round < 3000; ++round) {
    std::string in;
    int n = length(rng);
    while (static_cast<int>(in.size()) < n) {
      char c = alphabet[pick(rng)];
      // Only b comes in runs. A run of 0 adds nothing and the loop picks again; the last run may
      // overshoot n, so a text can reach 399 plus 300, or 699 bytes.
      in.append(c == 'b' ? static_cast<std::size_t>(run(rng)) : 1, c);
    }
    ASSERT_EQ(ToCrLf(in), ReferenceCrLf(in)) << "round " << round;
  }
}

// ---- reading then writing back ----

struct RoundTripCase {
  const char* name;
  std::string file;
  std::string rewritten;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class RoundTrip : public SheetFolderTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, ReadThenWriteGivesTheseBytes) {
  const std::string source = At("3.pnb");
  const std::string copy = At("4.pnb");
  WriteBytes(source, GetParam().file);
  WriteTextFile(copy, ReadTextFile(source));
  EXPECT_EQ(ReadBytes(copy), GetParam().rewritten);
}

// LoneBreaksBecomeCrLf grows from 7 bytes to 9, one more for the lone LF and one for the lone CR.
// The bytes E4 F6 FC are not valid UTF-8 and must survive both steps. The mark is a literal of its
// own because a hex escape swallows each hex digit after it, and the a that follows is one.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoundTrip,
    ::testing::Values(
        RoundTripCase{"LoneBreaksBecomeCrLf", "\x61\x0A\x62\x0D\x63\x0D\x0A",
                      "\x61\x0D\x0A\x62\x0D\x0A\x63\x0D\x0A"},
        RoundTripCase{"CrLfFileUnchanged", "Zeile 1\r\n\xE4\xF6\xFC \xC3\xA9\r\n\r\n\tend",
                      "Zeile 1\r\n\xE4\xF6\xFC \xC3\xA9\r\n\r\n\tend"},
        RoundTripCase{"CrLfFileWithMarkUnchanged", "\xEF\xBB\xBF" "a\r\nb\r\n",
                      "\xEF\xBB\xBF" "a\r\nb\r\n"},
        RoundTripCase{"EmptyFile", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sheets_test
