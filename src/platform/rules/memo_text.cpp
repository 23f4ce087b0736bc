#include "memo_text.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "shown_breaks.h"

namespace {

// Eight bytes at a time for the common case, plain ASCII text: a switch of a
// 10 MB sheet passes every byte through here twice.
constexpr std::uint64_t kHighBits8 = 0x8080808080808080ULL;
constexpr std::uint64_t kOnes8 = 0x0101010101010101ULL;
constexpr std::uint64_t kNonAscii16 = 0xFF80FF80FF80FF80ULL;
constexpr std::uint64_t kOnes16 = 0x0001000100010001ULL;
constexpr std::uint64_t kHighBits16 = 0x8000800080008000ULL;

// Whether all eight bytes are printable ASCII (0x20 to 0x7F): no break, no
// zero, no byte of a multi-byte sequence. Exact: the borrow of the subtraction
// can only mark a byte above one that is really below 0x20.
bool PrintableAscii8(std::uint64_t x) {
  return ((x | ((x - 0x20 * kOnes8) & ~x)) & kHighBits8) == 0;
}

// Whether four UTF-16 units, all below 0x80, include a line feed.
bool HasLineFeed16(std::uint64_t x) {
  const std::uint64_t y = x ^ (0x000A * kOnes16);
  return ((y - kOnes16) & ~y & kHighBits16) != 0;
}

constexpr char32_t kEscapeBase = 0x10FF00;
bool NeedsEscape(char32_t c) {
  return ShownAsBreak(c) || (c >= kEscapeBase && c <= kEscapeBase + 0xFF);
}

void AppendCodePoint(char16_t*& out, char32_t c) {
  if (c < 0x10000) {
    *out++ = static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

// Length of the valid UTF-8 sequence at p (1 to 4) with its code point, or 0.
int DecodeUtf8(const unsigned char* p, const unsigned char* end, char32_t& c) {
  const unsigned char b0 = p[0];
  if (b0 < 0xC2) return 0;
  int n;
  char32_t min;
  if (b0 < 0xE0) { n = 2; c = b0 & 0x1F; min = 0x80; }
  else if (b0 < 0xF0) { n = 3; c = b0 & 0x0F; min = 0x800; }
  else if (b0 < 0xF5) { n = 4; c = b0 & 0x07; min = 0x10000; }
  else return 0;
  if (end - p < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

QString TextFromBytes(std::string_view bytes, qsizetype pieceLength, qsizetype groupLength,
                      std::vector<qsizetype>* continuations) {
  // Never longer in UTF-16 units than in bytes, except escapes (2 units for 1
  // byte) and the cuts of long lines (1 unit each).
  // A piece holds at least 7/8 of pieceLength units, and a byte gives at most 2.
  const qsizetype cuts =
      pieceLength > 0 ? static_cast<qsizetype>(bytes.size()) * 2 / (pieceLength - pieceLength / 8) + 1 : 0;
  QString text(static_cast<qsizetype>(bytes.size()) * 2 + cuts, Qt::Uninitialized);
  char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
  char16_t* out = begin;
  char16_t* lineStart = out;  // where the current piece of a line starts
  char16_t* blockStart = out;
  qsizetype blocks = 0;       // breaks and cuts written so far
  const qsizetype limit = pieceLength > 0 ? pieceLength : std::numeric_limits<qsizetype>::max();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (out - lineStart >= limit && *p != '\n' && !(*p == '\r' && p + 1 < end && p[1] == '\n')) {
      // Between two whole characters here, and not at a break. A space in
      // the last eighth makes the cut fall where the line would wrap anyway.
      char16_t* cut = out;
      for (char16_t* s = out - 1; s > lineStart && s >= out - limit / 8; --s) {
        if (*s == u' ') {
          cut = s + 1;
          break;
        }
      }
      std::memmove(cut + 1, cut, static_cast<std::size_t>(out - cut) * sizeof(char16_t));
      *cut = u'\n';
      ++out;
      lineStart = blockStart = cut + 1;
      continuations->push_back(++blocks);
    }
    while (end - p >= 8 && out - lineStart < limit) {
      std::uint64_t x;
      std::memcpy(&x, p, 8);
      if (!PrintableAscii8(x)) break;
      for (int i = 0; i < 8; ++i) out[i] = p[i];
      out += 8;
      p += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    if (b >= 0x20 || b == '\t') {
      if (b < 0x80) {
        *out++ = b;
        ++p;
        continue;
      }
      char32_t c;
      const int n = DecodeUtf8(p, end, c);
      if (n > 0 && !NeedsEscape(c)) {
        AppendCodePoint(out, c);
        p += n;
        continue;
      }
      if (n > 0) {  // a character the document would alter: keep its bytes
        for (int i = 0; i < n; ++i) AppendCodePoint(out, kEscapeBase + p[i]);
        p += n;
        continue;
      }
      AppendCodePoint(out, kEscapeBase + b);
      ++p;
      continue;
    }
    if (b == '\n' || (b == '\r' && p + 1 < end && p[1] == '\n')) {
      if (out - blockStart < groupLength) {
        *out++ = kLineSeparator;
      } else {
        *out++ = u'\n';
        blockStart = out;
        ++blocks;
      }
      lineStart = out;
      p += b == '\n' ? 1 : 2;
      continue;
    }
    if (b == '\r' || b == 0) {
      AppendCodePoint(out, kEscapeBase + b);
    } else {
      *out++ = b;
    }
    ++p;
  }
  text.truncate(out - begin);
  return text;
}

}  // namespace

QString MemoTextFromBytes(std::string_view bytes) { return TextFromBytes(bytes, 0, 0, nullptr); }

QString MemoTextFromBytes(std::string_view bytes, qsizetype pieceLength, qsizetype groupLength,
                          std::vector<qsizetype>& continuations) {
  continuations.clear();
  return TextFromBytes(bytes, pieceLength, groupLength, &continuations);
}

std::string MemoBytesFromText(QStringView text) {
  std::string bytes;
  AppendMemoBytes(text, bytes);
  return bytes;
}

void AppendMemoBytes(QStringView text, std::string& bytes) {
  // Written through a pointer into a buffer sized for ASCII text with a break
  // every 16 characters or more; anything longer makes it grow.
  const std::size_t units = static_cast<std::size_t>(text.size());
  const std::size_t start = bytes.size();
  bytes.resize(start + units + units / 16 + 64);
  char* base = bytes.data();
  char* o = base + start;
  char* oend = base + bytes.size();
  // Room for at least `need` more bytes.
  auto reserve = [&](std::size_t need) {
    if (static_cast<std::size_t>(oend - o) >= need) return;
    const std::size_t used = static_cast<std::size_t>(o - base);
    bytes.resize(bytes.size() * 2 + need);
    base = bytes.data();
    o = base + used;
    oend = base + bytes.size();
  };
  const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = p + text.size();
  while (p < end) {
    while (end - p >= 8) {
      std::uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + 4, 8);
      if (((a | b) & kNonAscii16) != 0 || HasLineFeed16(a) || HasLineFeed16(b)) break;
      reserve(8);
      for (int i = 0; i < 8; ++i) o[i] = static_cast<char>(p[i]);
      o += 8;
      p += 8;
    }
    if (p == end) break;
    reserve(4);
    char32_t c = *p++;
    if (c < 0x80) {
      if (c == u'\n') {
        *o++ = '\r';
        *o++ = '\n';
      } else {
        *o++ = static_cast<char>(c);
      }
      continue;
    }
    if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (*p++ - 0xDC00);
      if (c >= kEscapeBase) {
        *o++ = static_cast<char>(c - kEscapeBase);
        continue;
      }
    } else if (c == kParagraphSeparator || c == kLineSeparator) {
      *o++ = '\r';
      *o++ = '\n';
      continue;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate has no bytes of its own
    }
    if (c < 0x800) {
      *o++ = static_cast<char>(0xC0 | (c >> 6));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *o++ = static_cast<char>(0xE0 | (c >> 12));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *o++ = static_cast<char>(0xF0 | (c >> 18));
      *o++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *o++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  bytes.resize(static_cast<std::size_t>(o - base));
}
