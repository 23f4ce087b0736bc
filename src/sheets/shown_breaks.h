// The characters the editor shows as line breaks besides "\n" and "\r": the
// line and paragraph separators, and the two marks Qt's text document keeps
// for the frames it holds (U+FDD0, U+FDD1). A sheet's bytes that decode to one
// are held escaped in the editor, so they come back as they were; find treats
// each as a break, so no match spans what the user sees as two lines.
#pragma once

inline constexpr char16_t kLineSeparator = 0x2028;       // Shift+Enter's break
inline constexpr char16_t kParagraphSeparator = 0x2029;  // the document's own break

constexpr bool ShownAsBreak(char32_t c) {
  return c == kLineSeparator || c == kParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}
