// Find's matching rule, shared by the editor's text and the sheet files: a
// match ignores case and the accents of Latin and Greek letters, never spans
// a line break, and takes in the accents that follow its last letter.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a character counts as in a search: its folded form, or one of these.
inline constexpr char32_t kSearchSkipped = 0xFFFFFFFE;  // an accent mark: passed over
inline constexpr char32_t kSearchBreak = 0xFFFFFFFF;    // a break, NUL, a byte the editor escapes: no match crosses it
char32_t SearchFold(char32_t c);

struct SearchMatch {
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t begin = npos;  // in the text's own units (bytes, UTF-16 units)
  std::size_t end = npos;
  bool Found() const { return begin != npos; }
};

class SearchPattern {
 public:
  SearchPattern() = default;
  explicit SearchPattern(std::u16string_view needle);
  explicit SearchPattern(std::string_view utf8Needle);

  // Nothing to look for (no letters, or only accents).
  bool Empty() const { return folded_.empty(); }

  // UTF-8 bytes as a sheet file holds them; bytes that are not UTF-8 match nothing.
  SearchMatch FirstInUtf8(std::string_view text, std::size_t from = 0) const;
  // UTF-16, as the editor holds a line: the first match that starts at or
  // after `from`, the last that starts before `before`.
  SearchMatch FirstInUtf16(std::u16string_view text, std::size_t from) const;
  SearchMatch LastInUtf16(std::u16string_view text, std::size_t before) const;

 private:
  void Fold(std::u32string_view codePoints);
  std::u32string folded_;
  bool never_ = false;  // the needle holds a break: nothing matches
  std::array<bool, 256> startByte_{};  // the UTF-8 bytes a match can begin with
};

// The first of `sheets`, in that order, whose file holds a match: its index
// in `sheets`, or -1 (none, or `cancel` was set). The files are read one at
// a time; one that cannot be read holds no match.
int FirstSheetWithMatch(const SearchPattern& pattern, const std::vector<std::string>& sheetPaths,
                        const std::atomic<bool>& cancel);
