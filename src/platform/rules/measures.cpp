/*
 * Does rounded integer scaling in 64 bits and trims short texts for display, without any shared
 * state.
 */
#include "measures.h"

#include <cctype>
#include <cstdlib>

std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return -1;
  const std::int64_t num = static_cast<std::int64_t>(a) * b;
  const std::int64_t den = c;
  const bool negative = (num < 0) != (den < 0);
  const std::int64_t n = std::llabs(num), d = std::llabs(den);
  // For 5 * 1 / 2 this is (10 + 2) / 4 = 3, and -5 gives -3 once the sign is put back.
  std::int64_t q = (2 * n + d) / (2 * d);  // half away from zero on magnitudes
  if (negative) q = -q;
  // -1 can also be a true result; MulDivOverflows tells the two apart.
  if (q > INT32_MAX || q < INT32_MIN) return -1;
  return static_cast<std::int32_t>(q);
}

bool MulDivOverflows(std::int32_t a, std::int32_t b, std::int32_t c) {
  if (c == 0) return true;
  const std::int64_t n = std::llabs(static_cast<std::int64_t>(a) * b), d = std::llabs(std::int64_t{c});
  const std::int64_t q = (2 * n + d) / (2 * d);
  const bool negative = (static_cast<std::int64_t>(a) * b < 0) != (c < 0);
  // The negative side reaches one further: a magnitude of 2147483648 still fits there.
  return negative ? q > -std::int64_t{INT32_MIN} : q > INT32_MAX;
}

std::string ApplicationTitleFromPath(std::string_view programPath) {
  const auto slash = programPath.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? programPath : programPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  std::string title(name);
  for (std::size_t i = 1; i < title.size(); ++i)
    title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
  return title;
}

std::string WithFullStop(std::string text) {
  // Compared unsigned, so a text ending in a non-ASCII UTF-8 byte gets its stop; "!" lies below
  // "." and gets none, "?" does.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) text += '.';
  return text;
}
