#include "text_format.h"

#include <cstring>

namespace {

// The first line break that is not already CR LF, or npos.
std::size_t FirstLoneBreak(std::string_view in) {
  const char* begin = in.data();
  const char* end = begin + in.size();
  const char* p = begin;
  while (p < end) {
    const char* cr = static_cast<const char*>(memchr(p, '\r', static_cast<std::size_t>(end - p)));
    const char* lf = static_cast<const char*>(
        memchr(p, '\n', static_cast<std::size_t>((cr != nullptr ? cr : end) - p)));
    if (lf != nullptr) return static_cast<std::size_t>(lf - begin);
    if (cr == nullptr) return std::string_view::npos;
    if (cr + 1 == end || cr[1] != '\n') return static_cast<std::size_t>(cr - begin);
    p = cr + 2;
  }
  return std::string_view::npos;
}

// Converts from `from`, the first lone break; everything before it is copied as is.
std::string ConvertFrom(std::string_view in, std::size_t from) {
  const char* p = in.data() + from;
  const char* end = in.data() + in.size();
  std::string out;
  // Room for lines of 32 characters or more; shorter ones make it grow.
  out.reserve(in.size() + in.size() / 32 + 16);
  out.append(in.data(), from);

  // Next CR and next LF at or after the scan point, each found by memchr and
  // kept until the scan passes it, so every byte is searched once per kind.
  auto find = [end](const char* at, char c) {
    const char* hit = static_cast<const char*>(memchr(at, c, static_cast<std::size_t>(end - at)));
    return hit != nullptr ? hit : end;
  };
  const char* nextCr = find(p, '\r');
  const char* nextLf = find(p, '\n');
  const char* run = p;  // bytes from here on are copied unchanged when the run ends
  while (true) {
    if (nextCr < p) nextCr = find(p, '\r');
    if (nextLf < p) nextLf = find(p, '\n');
    const char* brk = nextCr < nextLf ? nextCr : nextLf;
    if (brk == end) break;
    if (*brk == '\r') {
      if (brk + 1 < end && brk[1] == '\n') {
        p = brk + 2;  // a pair: stays in the run
        continue;
      }
      out.append(run, static_cast<std::size_t>(brk + 1 - run));
      out.push_back('\n');
      run = p = brk + 1;
    } else {
      // A lone LF: add its CR; the LF itself starts the next run.
      out.append(run, static_cast<std::size_t>(brk - run));
      out.push_back('\r');
      run = brk;
      p = brk + 1;
    }
  }
  out.append(run, static_cast<std::size_t>(end - run));
  return out;
}

}  // namespace

std::string ToCrLf(std::string_view bytes) {
  const std::size_t lone = FirstLoneBreak(bytes);
  if (lone == std::string_view::npos) return std::string(bytes);
  return ConvertFrom(bytes, lone);
}

std::string TakeAsCrLf(std::string&& bytes) {
  const std::size_t lone = FirstLoneBreak(bytes);
  if (lone == std::string_view::npos) return std::move(bytes);
  return ConvertFrom(bytes, lone);
}
