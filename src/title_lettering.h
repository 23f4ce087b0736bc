// Where each character of the title-bar lettering goes, from the window's
// outer rectangle, its client height and the text measures.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The three fonts of the lettering; LookOf gives each one's face and size.
enum class LetterFont { Word, CreditFirst, Credit };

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

// captionWidth: the width of the caption that the window manager centres in
// its title bar, where it does (nullopt where the window draws its own title
// band, which puts its caption after the lettering): no credit character is
// drawn where it would reach into that caption, the first one included, and
// a line cut there ends with its last whole word. The caption is taken as
// centred between the manager's icon and its buttons, whose room lies up to
// 32 pixels left of the window's middle.
std::vector<Letter> LayOutTitleLettering(int left, int top, int width, int height, int clientHeight,
                                         const QString& word, const QString& credit, const LetteringMeasures& m,
                                         std::optional<int> captionWidth = std::nullopt);

// How each kind of letter is drawn: the word bold, light over its black
// shadow (embossed); the credit smaller, its first character a point larger
// than the rest, in the face colour, so it sits quietly beside the word.
struct LetterLook {
  QString face;
  int points;
  bool bold;
  unsigned rgb;  // 0xRRGGBB
};
LetterLook LookOf(LetterFont font, bool shadow, unsigned highlightRgb, unsigned faceRgb);
