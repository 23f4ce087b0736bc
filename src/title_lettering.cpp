#include "title_lettering.h"

#include <climits>

namespace {
// One character at a time, keeping surrogate pairs together.
std::vector<QString> Characters(const QString& text) {
  std::vector<QString> out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size()) {
      out.push_back(text.mid(i, 2));
      ++i;
    } else {
      out.push_back(text.mid(i, 1));
    }
  }
  return out;
}
}  // namespace

namespace {
// Between the credit line and a centred caption.
constexpr int kCaptionGap = 8;
// Title bars centre the caption in the room between the manager's icon and
// its buttons, which take more of the right end than the icon of the left.
constexpr int kButtonsBeyondIcon = 64;
}  // namespace

std::vector<Letter> LayOutTitleLettering(int left, int top, int width, int height, int clientHeight,
                                         const QString& word, const QString& credit, const LetteringMeasures& m,
                                         std::optional<int> captionWidth) {
  std::vector<Letter> letters;
  // Centred in the band of title bar and frame that starts at the window's top.
  const int y = (height - clientHeight - m.wordHeight) / 2 + top;
  int x = left + 32;
  for (const QString& ch : Characters(word)) {
    if (x >= left + width - 64) break;
    letters.push_back({LetterFont::Word, true, x + 1, y + 1, ch});
    letters.push_back({LetterFont::Word, false, x, y, ch});
    x += m.width(LetterFont::Word, ch);
  }
  const std::vector<QString> creditChars = Characters(credit);
  if (creditChars.empty()) return letters;
  x += 32;
  // Where the manager's centred caption begins, less a gap: a credit
  // character drawn across it would garble both.
  const int captionStop =
      captionWidth ? left + (width - kButtonsBeyondIcon - *captionWidth) / 2 - kCaptionGap : INT_MAX;
  if (x + m.width(LetterFont::CreditFirst, creditChars.front()) > captionStop) return letters;
  letters.push_back({LetterFont::CreditFirst, false, x, y, creditChars.front()});
  x += 8;
  for (std::size_t i = 1; i < creditChars.size(); ++i) {
    if (x >= left + width - 128) break;
    if (x + m.width(LetterFont::Credit, creditChars[i]) > captionStop) {
      // Cut short by the caption: whole words only, so the cut reads as one.
      if (creditChars[i] != QLatin1String(" ")) {
        while (letters.back().font == LetterFont::Credit && letters.back().text != QLatin1String(" "))
          letters.pop_back();
      }
      while (letters.back().font == LetterFont::Credit && letters.back().text == QLatin1String(" "))
        letters.pop_back();
      break;
    }
    letters.push_back({LetterFont::Credit, false, x, y + 2, creditChars[i]});
    x += m.width(LetterFont::Credit, creditChars[i]);
  }
  return letters;
}

LetterLook LookOf(LetterFont font, bool shadow, unsigned highlightRgb, unsigned faceRgb) {
  const QString arial = QStringLiteral("arial");
  switch (font) {
    case LetterFont::Word: return {arial, 9, true, shadow ? 0x000000u : highlightRgb};
    case LetterFont::CreditFirst: return {arial, 8, false, faceRgb};
    case LetterFont::Credit: break;
  }
  return {arial, 7, false, faceRgb};
}
