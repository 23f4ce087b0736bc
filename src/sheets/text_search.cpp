/*
 * Finds a needle in UTF-8 or UTF-16 text by comparing folded code points rather than raw units. A
 * pattern folds its needle once, at construction, and notes which bytes a UTF-8 match can begin
 * with; the searches then decode and fold the text as they go, trying one start after another.
 * Both encodings go through SearchFold and MatchAt and differ there just in the decoder passed in,
 * so they follow the same matching rule. The sheet search at the end runs the UTF-8 form over
 * whole files.
 */
#include "text_search.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "file_io.h"
#include "shown_breaks.h"

namespace {

struct FoldPair {
  char32_t from;
  char32_t to;
};

// Must stay sorted by `from`: FoldBeyondBmp looks entries up by binary search.
constexpr FoldPair kFolds[] = {
#include "search_fold_table.inc"
};

bool Skipped(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// The characters the editor holds as escaped bytes or shows as breaks.
bool Break(char32_t c) {
  return c == 0 || c == '\r' || c == '\n' || ShownAsBreak(c) ||
         (c >= 0xD800 && c <= 0xDFFF) || c >= 0x10FF00;
}

// The basic plane folded by a look-up: every character of a text passes here.
const char16_t* BmpFolds() {
  // Built on the first call; initialisation of a local static runs once even when threads arrive
  // together. Characters start out mapped to themselves, then the pairs overwrite some.
  static const std::unique_ptr<char16_t[]> table = [] {
    auto t = std::make_unique<char16_t[]>(0x10000);
    for (char32_t c = 0; c < 0x10000; ++c) t[c] = static_cast<char16_t>(c);
    // An entry holds 16 bits, so a pair reaching beyond 0xFFFF on either side is left out here.
    for (const FoldPair& p : kFolds)
      if (p.from < 0x10000 && p.to < 0x10000) t[p.from] = static_cast<char16_t>(p.to);
    return t;
  }();
  return table.get();
}

char32_t FoldBeyondBmp(char32_t c) {
  const auto* it = std::lower_bound(std::begin(kFolds), std::end(kFolds), c,
                                    [](const FoldPair& p, char32_t v) { return p.from < v; });
  return it != std::end(kFolds) && it->from == c ? it->to : c;
}

// The code point of the valid UTF-8 sequence at p and its length; a byte
// that starts no valid sequence is a break of length 1, as the editor escapes it.
inline char32_t DecodeUtf8(const unsigned char* p, const unsigned char* end, int& length) {
  const unsigned char b0 = *p;
  length = 1;
  if (b0 < 0x80) return b0;
  int n;
  char32_t c;
  char32_t min;
  // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only begin overlong forms of
  // ASCII.
  if (b0 < 0xC2) return kSearchBreak;
  if (b0 < 0xE0) {
    n = 2; c = b0 & 0x1F; min = 0x80;
  } else if (b0 < 0xF0) {
    n = 3; c = b0 & 0x0F; min = 0x800;
  } else if (b0 < 0xF5) {
    n = 4; c = b0 & 0x07; min = 0x10000;
  } else {
    return kSearchBreak;
  }
  // A cut-off sequence counts as one bad byte: length is still 1, so the bytes after it are
  // decoded afresh.
  if (end - p < n) return kSearchBreak;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return kSearchBreak;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // `min` rejects overlong forms: E0 80 AF decodes to 0x2F, below the 0x800 that three bytes
  // require.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kSearchBreak;
  length = n;
  return c;
}

inline char32_t DecodeUtf16(const char16_t* p, const char16_t* end, int& length) {
  const char32_t u = *p;
  length = 1;
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u < 0xDC00 && end - p >= 2 && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
    length = 2;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((u - 0xD800) << 10) + (p[1] - 0xDC00);
  }
  return kSearchBreak;
}

// Marks just the first byte of the encoded form: U+00E9 marks 0xC0 | 3 = 0xC3.
void AppendUtf8Lead(char32_t c, std::array<bool, 256>& leads) {
  if (c < 0x80) leads[c] = true;
  else if (c < 0x800) leads[0xC0 | (c >> 6)] = true;
  else if (c < 0x10000) leads[0xE0 | (c >> 12)] = true;
  else if (c <= 0x10FFFF) leads[0xF0 | (c >> 18)] = true;
}

// Whether the folded needle matches at p; `end` receives where the match
// ends, past any accents that follow it.
template <class Unit, class Decode>
bool MatchAt(const std::u32string& needle, const Unit* p, const Unit* end, Decode decode, const Unit*& matchEnd) {
  std::size_t i = 0;
  while (i < needle.size()) {
    if (p == end) return false;
    int length;
    const char32_t f = SearchFold(decode(p, end, length));
    // Accents are passed over only after the first needle character has matched, so a match never
    // begins on an accent.
    if (f == kSearchSkipped && i > 0) {
      p += length;
      continue;
    }
    // A break in the text always fails here, because needles holding one are turned away before
    // MatchAt is called.
    if (f != needle[i]) return false;
    ++i;
    p += length;
  }
  while (p != end) {
    int length;
    if (SearchFold(decode(p, end, length)) != kSearchSkipped) break;
    p += length;
  }
  matchEnd = p;
  return true;
}

}  // namespace

char32_t SearchFold(char32_t c) {
  if (c < 0x80) {
    if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
    return c == 0 || c == '\r' || c == '\n' ? kSearchBreak : c;
  }
  // Comes before the look-ups so that they see real code points only; the decoders' kSearchBreak
  // is above 0x10FFFF and so comes back unchanged.
  if (Break(c) || c > 0x10FFFF) return kSearchBreak;
  if (Skipped(c)) return kSearchSkipped;
  if (c < 0x10000) return BmpFolds()[c];
  return FoldBeyondBmp(c);
}

SearchPattern::SearchPattern(std::u16string_view needle) {
  std::u32string codePoints;
  const char16_t* p = needle.data();
  const char16_t* const end = p + needle.size();
  while (p < end) {
    int length;
    codePoints.push_back(DecodeUtf16(p, end, length));
    p += length;
  }
  Fold(codePoints);
}

SearchPattern::SearchPattern(std::string_view utf8Needle) {
  std::u32string codePoints;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8Needle.data());
  const auto* const end = p + utf8Needle.size();
  while (p < end) {
    int length;
    codePoints.push_back(DecodeUtf8(p, end, length));
    p += length;
  }
  Fold(codePoints);
}

void SearchPattern::Fold(std::u32string_view codePoints) {
  for (const char32_t c : codePoints) {
    const char32_t f = c == kSearchBreak ? kSearchBreak : SearchFold(c);
    if (f == kSearchSkipped) continue;
    // The break is still appended below, so Empty() is false for a needle made of breaks alone,
    // although nothing matches it.
    if (f == kSearchBreak) never_ = true;
    folded_.push_back(f);
  }
  if (folded_.empty() || never_) return;
  // A match begins with a character that folds to the needle's first: the
  // character itself, or any that folds to it.
  const char32_t first = folded_.front();
  AppendUtf8Lead(first, startByte_);
  // The table has to list A to Z too, although SearchFold folds them without it: otherwise a
  // needle starting with "a" would never be tried at a byte "A".
  for (const FoldPair& p : kFolds)
    if (p.to == first) AppendUtf8Lead(p.from, startByte_);
}

SearchMatch SearchPattern::FirstInUtf8(std::string_view text, std::size_t from) const {
  if (folded_.empty() || never_ || from >= text.size()) return {};
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  for (const unsigned char* p = begin + from; p < end; ++p) {
    // Continuation bytes are never marked, so stepping byte by byte cannot start a match inside a
    // character.
    if (!startByte_[*p]) continue;
    const unsigned char* matchEnd = nullptr;
    if (MatchAt(folded_, p, end, DecodeUtf8, matchEnd))
      return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(matchEnd - begin)};
  }
  return {};
}

SearchMatch SearchPattern::FirstInUtf16(std::u16string_view text, std::size_t from) const {
  if (folded_.empty() || never_ || from >= text.size()) return {};
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  const char32_t first = folded_.front();
  for (const char16_t* p = begin + from; p < end; ++p) {
    // The low half of a pair starts no character.
    if (*p >= 0xDC00 && *p <= 0xDFFF) continue;
    int length;
    if (SearchFold(DecodeUtf16(p, end, length)) != first) continue;
    const char16_t* matchEnd = nullptr;
    if (MatchAt(folded_, p, end, DecodeUtf16, matchEnd))
      return {static_cast<std::size_t>(p - begin), static_cast<std::size_t>(matchEnd - begin)};
  }
  return {};
}

// Repeats the forward search, restarting one unit after each match begins, so overlapping matches
// count: "aa" in "aaa" with `before` 3 is found at 0, then at 1, and 1 is returned.
SearchMatch SearchPattern::LastInUtf16(std::u16string_view text, std::size_t before) const {
  SearchMatch last;
  std::size_t from = 0;
  for (;;) {
    const SearchMatch m = FirstInUtf16(text, from);
    if (!m.Found() || m.begin >= before) return last;
    last = m;
    from = m.begin + 1;
  }
}

int FirstSheetWithMatch(const SearchPattern& pattern, const std::vector<std::string>& sheetPaths,
                        const std::atomic<bool>& cancel) {
  if (pattern.Empty()) return -1;
  std::string bytes;
  for (std::size_t i = 0; i < sheetPaths.size(); ++i) {
    // Looked at between files, so a file already being read or searched is finished first. Relaxed
    // order is enough, as no other data depends on the flag.
    if (cancel.load(std::memory_order_relaxed)) return -1;
    if (ReadWholeFile(sheetPaths[i], bytes) != 0) continue;
    if (pattern.FirstInUtf8(bytes).Found()) return static_cast<int>(i);
  }
  return -1;
}
