#include <gtest/gtest.h>

#include <random>

#include "memo_text.h"

namespace {

TEST(MemoText, ValidUtf8ShowsAsTextWithNewlines) {
  EXPECT_EQ(MemoTextFromBytes("a\r\nb"), QStringLiteral("a\nb"));
  EXPECT_EQ(MemoTextFromBytes("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_EQ(MemoBytesFromText(QStringLiteral("a\nb\n")), "a\r\nb\r\n");
  EXPECT_EQ(MemoBytesFromText(QString(QChar(0x2029))), "\r\n");  // the document's own break
}

TEST(MemoText, EveryOtherByteComesBackUnchanged) {
  const std::string cases[] = {
      std::string("A\xE9" "B\r\n", 5),       // Latin-1 text
      std::string("\0x\0", 3),               // zero bytes
      "lone\rcr",                            // a CR without its LF
      "\xEF\xBB\xBF" "bom",                  // byte-order mark stays text
      "\xE2\x80\xA9 \xEF\xB7\x90",           // U+2029 and U+FDD0 would become breaks
      "\xF4\x8F\xBC\x80",                    // U+10FF00: our own escape range, written by someone
      "\xC0\xAF \xED\xA0\x80 \xF8\x88",      // overlong, surrogate, out of range
      "\xE2\x82",                            // truncated at the end
  };
  for (const std::string& bytes : cases) EXPECT_EQ(MemoBytesFromText(MemoTextFromBytes(bytes)), bytes);
}

TEST(MemoText, RandomBytesRoundTrip) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(rng() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    // The editor only ever gets CR LF breaks; a lone LF is not part of its input.
    std::string normal;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) normal += '\r';
      normal += bytes[i];
    }
    ASSERT_EQ(MemoBytesFromText(MemoTextFromBytes(normal)), normal) << round;
  }
}

}  // namespace
