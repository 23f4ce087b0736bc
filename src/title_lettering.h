// Where each character of the title-bar lettering goes, from the window's
// outer rectangle, its client height and the text measures.
#pragma once

#include <QString>
#include <functional>
#include <vector>

enum class LetterFont { Word, CreditFirst, Credit };  // arial 9 bold, 8, 7

struct Letter {
  LetterFont font;
  bool shadow;  // the black copy under a letter of the word
  int x;
  int y;
  QString text;
};

struct LetteringMeasures {
  int wordHeight;  // height of the word in its font
  std::function<int(LetterFont, const QString&)> width;
};

std::vector<Letter> LayOutTitleLettering(int left, int top, int width, int height, int clientHeight,
                                         const QString& word, const QString& credit, const LetteringMeasures& m);

// How each kind of letter is drawn: the word in arial 9 bold, light over its
// black shadow (embossed); the credit's first character in arial 8, the rest
// in arial 7, both in the face colour, so the credit sits quietly beside it.
struct LetterLook {
  QString face;
  int points;
  bool bold;
  unsigned rgb;  // 0xRRGGBB
};
LetterLook LookOf(LetterFont font, bool shadow, unsigned highlightRgb, unsigned faceRgb);
