#include <gtest/gtest.h>

#include "title_lettering.h"

namespace {

// Word letters 7 px wide, credit letters 5 px; the word is 15 px high.
const LetteringMeasures kMeasures{15, [](LetterFont f, const QString&) { return f == LetterFont::Word ? 7 : 5; }};
const QString kWord = QStringLiteral("Darozorod");
const QString kCredit = QStringLiteral("credit line");

std::vector<Letter> Lay(int left, int top, int width) {
  // Outer height 200, client 170: a 30 px band for title bar and frame.
  return LayOutTitleLettering(left, top, width, 200, 170, kWord, kCredit, kMeasures);
}

TEST(TitleLettering, WideWindowGetsEmbossedWordThenCredit) {
  const auto letters = Lay(100, 50, 600);
  // y = (200 - 170 - 15) div 2 + 50 = 57.
  ASSERT_EQ(letters.size(), 2u * 9 + 11u);
  for (int i = 0; i < 9; ++i) {
    const Letter& shadow = letters[2 * i];
    const Letter& face = letters[2 * i + 1];
    EXPECT_TRUE(shadow.shadow);
    EXPECT_FALSE(face.shadow);
    EXPECT_EQ(face.x, 132 + 7 * i);
    EXPECT_EQ(face.y, 57);
    EXPECT_EQ(shadow.x, face.x + 1);
    EXPECT_EQ(shadow.y, face.y + 1);
    EXPECT_EQ(face.text, kWord.mid(i, 1));
  }
  const Letter& first = letters[18];
  EXPECT_EQ(first.font, LetterFont::CreditFirst);
  EXPECT_EQ(first.x, 132 + 63 + 32);
  EXPECT_EQ(first.y, 57);
  for (int i = 1; i < 11; ++i) {
    EXPECT_EQ(letters[18 + i].font, LetterFont::Credit);
    EXPECT_EQ(letters[18 + i].x, 227 + 8 + 5 * (i - 1));
    EXPECT_EQ(letters[18 + i].y, 59);
  }
}

TEST(TitleLettering, NarrowWindowShowsOnlyTheFirstCreditCharacter) {
  for (int width : {96, 50, 0}) {
    const auto letters = Lay(10, 0, width);
    ASSERT_EQ(letters.size(), 1u) << width;
    EXPECT_EQ(letters[0].font, LetterFont::CreditFirst);
    EXPECT_EQ(letters[0].x, 10 + 64);  // no limit test for it
  }
}

TEST(TitleLettering, WordStopsAtTheFirstLetterStartingAtTheLimit) {
  // Limit = 0 + 150 - 64 = 86; letters start at 32, 39, ... 81 (8th), 88 would be the 9th.
  const auto letters = Lay(0, 0, 150);
  int wordFaces = 0;
  for (const Letter& l : letters)
    if (l.font == LetterFont::Word && !l.shadow) ++wordFaces;
  EXPECT_EQ(wordFaces, 8);
  // Width 97 lets exactly the first letter start left of the limit (33).
  EXPECT_EQ(Lay(0, 0, 97).size(), 2u + 1u);
}

TEST(TitleLettering, CreditStopsAtWidthMinus128) {
  // Word ends at 32 + 63 = 95; first credit at 127; further ones from 135, 140, ...
  // With width 300 the limit is 172: 135..170 is 8 letters.
  const auto letters = Lay(0, 0, 300);
  int credit = 0;
  for (const Letter& l : letters)
    if (l.font == LetterFont::Credit) ++credit;
  EXPECT_EQ(credit, 8);
}

// The word is embossed: bold light letters over black copies one pixel down
// and right; the credit is smaller and in the face colour, its first
// character a point larger than the rest.
TEST(TitleLettering, EachLetterInItsFontAndColour) {
  constexpr unsigned kHighlight = 0xF0F0F0, kFace = 0x808080;
  int shadows = 0, faces = 0, first = 0, rest = 0;
  for (const Letter& l : Lay(100, 50, 600)) {
    const LetterLook look = LookOf(l.font, l.shadow, kHighlight, kFace);
    SCOPED_TRACE(l.text.toStdString());
    EXPECT_EQ(look.face, "arial");
    switch (l.font) {
      case LetterFont::Word:
        EXPECT_EQ(look.points, 9);
        EXPECT_TRUE(look.bold);
        EXPECT_EQ(look.rgb, l.shadow ? 0x000000u : kHighlight);
        ++(l.shadow ? shadows : faces);
        break;
      case LetterFont::CreditFirst:
        EXPECT_EQ(look.points, 8);
        EXPECT_FALSE(look.bold);
        EXPECT_EQ(look.rgb, kFace);
        ++first;
        break;
      case LetterFont::Credit:
        EXPECT_EQ(look.points, 7);
        EXPECT_FALSE(look.bold);
        EXPECT_EQ(look.rgb, kFace);
        ++rest;
        break;
    }
  }
  EXPECT_EQ(shadows, 9);
  EXPECT_EQ(faces, 9);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(rest, 10);
}

// Under a manager that centres its caption the credit line ends before it;
// word letters 7 px, credit 5 px, as above; the first credit character ends
// at x + 5 and the further ones start 8 px after it.
TEST(TitleLettering, CreditLineStopsBeforeACentredCaption) {
  struct Case {
    const char* name;
    int width;
    int captionWidth;
    int creditLetters;  // the first one included
  };
  // Width 600: the caption taken to start at (600 - 64 - w) / 2, the stop 8 px
  // before it; the first credit letter spans 127..132, the further ones start
  // at 135, 140, ... ("credit line": the space at 160, "line" from 165); the
  // width's own limit (472) lets all 11 through.
  const Case cases[] = {
      {"caption far right of the line", 600, 100, 11},  // stop 210: room for all
      {"cut after a whole word", 600, 176, 6},           // stop 172: "credit", not " l"
      {"cut inside the first word", 600, 236, 1},        // stop 142: "r" would fit, not "credit"
      {"caption over the first letter", 600, 460, 0},    // stop 30: nothing of the credit
      {"first letter just fits", 600, 256, 1},           // stop 132
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto letters = LayOutTitleLettering(0, 0, c.width, 200, 170, kWord, kCredit, kMeasures, c.captionWidth);
    int credit = 0, word = 0;
    const int stop = (c.width - 64 - c.captionWidth) / 2 - 8;
    for (const Letter& l : letters) {
      if (l.font == LetterFont::Word) {
        ++word;
        continue;
      }
      ++credit;
      EXPECT_LE(l.x + 5, stop) << l.text.toStdString();
    }
    EXPECT_EQ(word, 18);  // the word is never cut by the caption
    EXPECT_EQ(credit, c.creditLetters);
    if (credit > 1) {
      EXPECT_NE(letters.back().text, QStringLiteral(" ")) << "no space left at the cut";
    }
  }
  // Without a caption to keep clear of, the width's limits alone.
  EXPECT_EQ(LayOutTitleLettering(0, 0, 600, 200, 170, kWord, kCredit, kMeasures).size(), 18u + 11u);
}

}  // namespace
