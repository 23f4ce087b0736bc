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
