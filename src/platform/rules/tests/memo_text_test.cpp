#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "memo_text.h"

namespace {

TEST(MemoText, ValidUtf8ShowsAsTextWithNewlines) {
  EXPECT_EQ(MemoTextFromBytes("a\r\nb"), QStringLiteral("a\nb"));
  EXPECT_EQ(MemoTextFromBytes("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
  EXPECT_EQ(MemoBytesFromText(QStringLiteral("a\nb\n")), "a\r\nb\r\n");
  EXPECT_EQ(MemoBytesFromText(QString(QChar(0x2029))), "\r\n");  // the document's own break
  EXPECT_EQ(MemoBytesFromText(QStringLiteral("a\u2028b")), "a\r\nb");  // Shift+Enter's break
}

TEST(MemoText, EveryOtherByteComesBackUnchanged) {
  const std::string cases[] = {
      std::string("A\xE9" "B\r\n", 5),       // Latin-1 text
      std::string("\0x\0", 3),               // zero bytes
      "lone\rcr",                            // a CR without its LF
      "\xEF\xBB\xBF" "bom",                  // byte-order mark stays text
      "\xE2\x80\xA9 \xEF\xB7\x90",           // U+2029 and U+FDD0 would become breaks
      "\xE2\x80\xA8",                       // so would U+2028
      "\xF4\x8F\xBC\x80",                    // U+10FF00: our own escape range, written by someone
      "\xC0\xAF \xED\xA0\x80 \xF8\x88",      // overlong, surrogate, out of range
      "\xE2\x82",                            // truncated at the end
      std::string("\0a\0\r\n\0", 6),          // zero bytes around a break
      "a\rb\r\r\nc\fd\ve",                     // lone CR, CR CR LF, form feed, vertical tab
      "last\r\n\r\n",                          // breaks at the end
  };
  for (const std::string& bytes : cases) EXPECT_EQ(MemoBytesFromText(MemoTextFromBytes(bytes)), bytes);
  // Each byte value alone, between letters and twice (an LF always after its CR).
  for (int value = 0; value < 256; ++value) {
    const std::string one = value == '\n' ? std::string("\r\n") : std::string(1, static_cast<char>(value));
    std::string between("a");  // appended, not "a" + one: GCC 12 warns (-Wrestrict) falsely on that
    between.append(one).append("z");
    for (const std::string& bytes : {one, between, one + one})
      ASSERT_EQ(MemoBytesFromText(MemoTextFromBytes(bytes)), bytes) << value;
  }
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

// Joins the pieces of a cut text back into lines, as the editor does.
QString WithoutCuts(const QString& text, const std::vector<qsizetype>& continuations) {
  QString joined;
  qsizetype block = 0;
  std::size_t next = 0;
  for (QChar c : text) {
    if (c == u'\n') {
      ++block;
      if (next < continuations.size() && continuations[next] == block) {
        ++next;
        continue;
      }
    }
    joined += c;
  }
  return joined;
}

std::string Words(std::size_t bytes, unsigned seed) {
  std::string text;
  while (text.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    text.append(1 + (seed >> 16) % 9, static_cast<char>('a' + (seed >> 8) % 26));
    text += ' ';
  }
  text.resize(bytes);
  return text;
}

TEST(MemoText, LongLinesAreCutIntoPiecesThatJoinBackByteForByte) {
  constexpr qsizetype kPiece = 64;
  std::string mixed;
  for (int i = 0; mixed.size() < 1000; ++i) mixed += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "\xF0\x9F\x98\x80" : "\xFF";
  const std::pair<const char*, std::string> cases[] = {
      {"short lines only", "one\r\ntwo\r\n"},
      {"words", Words(1000, 1)},
      {"no space at all", std::string(1000, 'x')},
      {"a space too far back", std::string(10, 'x') + ' ' + std::string(990, 'y')},
      {"pairs, emoji and stray bytes", mixed},
      {"zero bytes and lone CRs", std::string(300, '\0') + std::string(300, '\r') + "end"},
      {"long, short, long, empty end", Words(500, 2) + "\r\nshort\r\n" + Words(300, 3) + "\r\n"},
      {"exactly one piece", std::string(kPiece, 'x') + "\r\n" + std::string(kPiece + 1, 'x')},
  };
  // Grouped or not, the pieces join back; grouped, short lines share blocks.
  for (const qsizetype group : {qsizetype{0}, qsizetype{16}}) {
    for (const auto& [name, bytes] : cases) {
      std::vector<qsizetype> continuations{99};  // cleared by the call
      const QString text = MemoTextFromBytes(bytes, kPiece, group, continuations);
      EXPECT_EQ(MemoBytesFromText(WithoutCuts(text, continuations)), bytes) << name << group;
      const QStringList blocks = text.split(u'\n');
      if (group == 0) {
        EXPECT_FALSE(text.contains(QChar::LineSeparator)) << name;
        EXPECT_EQ(blocks.size(), (MemoTextFromBytes(bytes).count(u'\n') + 1) + static_cast<qsizetype>(continuations.size()))
            << name;
      }
      for (const QString& block : blocks) {
        // Lines join a block only while it is shorter than the group length.
        const qsizetype lastLine = block.lastIndexOf(QChar::LineSeparator);
        if (lastLine >= 0) {
          EXPECT_LT(lastLine, group + kPiece + 8) << name;
        }
      }
      for (qsizetype n : continuations) {
        const QString before = blocks[n - 1].sliced(blocks[n - 1].lastIndexOf(QChar::LineSeparator) + 1);
        // Whole characters on each side; at most one character (up to 8 units
        // for an escaped 4-byte sequence) past the length.
        EXPECT_LE(before.size(), kPiece + 8) << name;
        EXPECT_GE(before.size(), kPiece - kPiece / 8) << name;
        EXPECT_FALSE(before.back().isHighSurrogate()) << name;
        EXPECT_FALSE(blocks[n].front().isLowSurrogate()) << name;
        if (before.right(kPiece / 8).contains(u' ')) {
          EXPECT_EQ(before.back(), u' ') << name;
        }
      }
    }
  }
  std::vector<qsizetype> none;
  EXPECT_EQ(MemoTextFromBytes("one\r\ntwo", kPiece, 0, none), QStringLiteral("one\ntwo"));
  EXPECT_TRUE(none.empty());
  std::vector<qsizetype> three;
  MemoTextFromBytes(std::string(100, 'a') + "\r\nb\r\n" + std::string(100, 'c'), kPiece, 0, three);
  EXPECT_EQ(three, (std::vector<qsizetype>{1, 4}));  // block 1 goes on line 0, block 4 on line 2
  std::vector<qsizetype> grouped;
  const QString text = MemoTextFromBytes("ab\r\ncd\r\nef\r\n" + std::string(100, 'g'), kPiece, 5, grouped);
  // "ab" and "cd" share a block, which is then long enough; "ef" starts the next.
  EXPECT_TRUE(text.startsWith(QStringLiteral("ab\u2028cd\nef\u2028g"))) << text.toStdString();
  EXPECT_EQ(text.count(u'\n'), 2);
  EXPECT_EQ(grouped, (std::vector<qsizetype>{2}));  // the cut of the long line in the second block
}

}  // namespace
