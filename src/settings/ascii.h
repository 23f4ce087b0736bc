// Letter case and blanks in the settings' plain-ASCII texts: profile names
// and values, colour names, numbers.
#pragma once

#include <string_view>

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A to Z fold: other bytes (UTF-8 included) must match exactly.
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// The blanks cut around section names, keys and values in a profile file.
constexpr bool IsProfileBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

// The blanks an integer value may have in front of its sign: spaces and tabs
// only, so a vertical tab there leaves the value unreadable.
constexpr bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
