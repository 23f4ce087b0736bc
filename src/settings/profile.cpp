#include "profile.h"

#include <cerrno>

#include <optional>

#include "ascii.h"
#include "file_io.h"
#include "folders.h"

// Decisions beyond the usual profile rules:
// - Only the first section of a name counts, for reading and writing alike;
//   a later section of the same name is left as it is.
// - Keys match without case, so writing "fontname" over a line "FontName=x"
//   changes that line's value and keeps its spelling; of two lines that
//   differ only in case, the first is read and written.
// - A section header is a line whose first non-blank byte is "["; the name
//   runs to the last "]", or to the end of the line when it has none, as
//   files written by hand rely on.
// - Blanks (space, tab, vertical tab) are cut around names and values in the
//   file and around the names given, so " s" is the section "s". A default
//   loses its trailing spaces; its tabs stay.
// - Lines before the first header belong to no section.
// - A UTF-8 byte-order mark at the start of the file is skipped when reading
//   and kept when writing, so a file saved by such an editor still works.
// - Other bytes, NUL included, are plain value bytes.
// - A key line whose value is blank gets the new value after the blanks.
// - A value that starts or ends in blanks replaces the blanks on that side.
// - A file that exists but cannot be read is never written: writing it would
//   lose what it holds.

namespace {

constexpr std::size_t kMaxValueLength = 2047;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view TrimFront(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsProfileBlank(s[i])) ++i;
  return s.substr(i);
}

std::string_view Trim(std::string_view s) {
  s = TrimFront(s);
  std::size_t n = s.size();
  while (n > 0 && IsProfileBlank(s[n - 1])) --n;
  return s.substr(0, n);
}

std::string Capped(std::string_view s) { return std::string(s.substr(0, kMaxValueLength)); }

std::string CappedDefault(std::string_view def) {
  while (!def.empty() && def.back() == ' ') def.remove_suffix(1);
  return Capped(def);
}

struct Line {
  std::size_t begin;  // first byte
  std::size_t end;    // end of the content, before the line break
  std::size_t next;   // after the line break; equals end when the file ends without one
};

// Splits at CR LF, lone CR and lone LF; the end of the text ends the last line.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
  }

  bool Next(Line& line) {
    if (pos_ >= text_.size()) return false;
    line.begin = pos_;
    // A plain scan: find_first_of calls memchr once per byte, which makes a
    // 10 MB line take a second per key read.
    std::size_t end = pos_;
    while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
    line.end = end;
    std::size_t next = end;
    if (next < text_.size()) {
      if (text_[next] == '\r' && next + 1 < text_.size() && text_[next + 1] == '\n')
        next += 2;
      else
        next += 1;
    }
    line.next = next;
    pos_ = next;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<std::string_view> SectionName(std::string_view content) {
  const std::string_view s = TrimFront(content);
  if (s.empty() || s[0] != '[') return std::nullopt;
  const std::size_t close = s.rfind(']');
  return Trim(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// The key of a key line: a line with "=" that is no comment. Header lines are
// told apart by the caller first.
std::optional<std::string_view> KeyName(std::string_view content) {
  const std::string_view s = TrimFront(content);
  if (s.empty() || s[0] == ';') return std::nullopt;
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(s.substr(0, eq));
}

struct Located {
  bool section = false;
  Line header{};
  std::optional<Line> key;  // the first line of the key in the first section
  Line lastKeyLine{};       // the section's last key line, or its header
};

// One pass that stops at the key or at the end of the first matching section.
// The names are given trimmed.
Located Locate(std::string_view text, std::string_view section, std::string_view key) {
  Located found;
  LineReader lines(text);
  Line line{};
  while (lines.Next(line)) {
    const std::string_view content = text.substr(line.begin, line.end - line.begin);
    if (const auto name = SectionName(content)) {
      if (found.section) break;
      if (EqualsIgnoringAsciiCase(*name, section)) {
        found.section = true;
        found.header = line;
        found.lastKeyLine = line;
      }
      continue;
    }
    if (!found.section) continue;
    if (const auto name = KeyName(content)) {
      if (EqualsIgnoringAsciiCase(*name, key)) {
        found.key = line;
        break;
      }
      found.lastKeyLine = line;
    }
  }
  return found;
}

// Where the value of a key line lies: after "=" and its blanks, before the
// trailing blanks.
struct Span {
  std::size_t begin;
  std::size_t end;
};

Span ValueSpan(std::string_view text, const Line& line) {
  std::size_t begin = text.find('=', line.begin) + 1;
  while (begin < line.end && IsProfileBlank(text[begin])) ++begin;
  std::size_t end = line.end;
  while (end > begin && IsProfileBlank(text[end - 1])) --end;
  return {begin, end};
}

std::string_view Unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& path) {
  std::string text;
  return ProfileStringFromText(section, key, def, ReadWholeFile(path, text) == 0 ? &text : nullptr);
}

std::string ProfileStringFromText(std::string_view section, std::string_view key,
                                  std::string_view def, const std::string* text) {
  if (text == nullptr) return CappedDefault(def);
  const Located found = Locate(*text, Trim(section), Trim(key));
  if (!found.key) return CappedDefault(def);
  const Span span = ValueSpan(*text, *found.key);
  return Capped(Unquoted(std::string_view(*text).substr(span.begin, span.end - span.begin)));
}

bool SetProfileValue(std::string& text, std::string_view section, std::string_view key, std::string_view value) {
  // A line break would add lines of its own to the file (a folder name may
  // hold one on Linux): such a value cannot be stored.
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;

  // Names in the file are read without their blanks: given ones with blanks
  // would never match, and each write would add the key again.
  section = Trim(section);
  key = Trim(key);
  const Located found = Locate(text, section, key);
  std::string updated;
  if (found.key) {
    Span span = ValueSpan(text, *found.key);
    // Blanks at the ends of a value are read as the line's own blanks: a value
    // with its own takes their place, or each rewrite would add more.
    if (!value.empty() && IsProfileBlank(value.front())) span.begin = text.find('=', found.key->begin) + 1;
    if (!value.empty() && IsProfileBlank(value.back())) span.end = found.key->end;
    // The file's last line gets the break it lacks, as a new line would.
    const bool lastWithoutBreak = found.key->next == found.key->end;
    updated.reserve(text.size() - (span.end - span.begin) + value.size() + 2);
    updated.append(text, 0, span.begin).append(value).append(text, span.end);
    if (lastWithoutBreak) updated.append("\r\n");
  } else {
    std::string added;
    std::size_t at;
    if (found.section) {
      at = found.lastKeyLine.next;
      // The line we follow is the file's last and has no break yet.
      if (found.lastKeyLine.next == found.lastKeyLine.end) added = "\r\n";
    } else {
      at = text.size();
      const bool onlyMark = text == kByteOrderMark;
      if (!text.empty() && !onlyMark && text.back() != '\r' && text.back() != '\n') added = "\r\n";
      added.append("[").append(section).append("]\r\n");
    }
    added.append(key).append("=").append(value).append("\r\n");
    updated.reserve(text.size() + added.size());
    updated.append(text, 0, at).append(added).append(text, at);
  }
  text = std::move(updated);
  return true;
}

bool ReadProfileForWrite(const std::string& path, std::string& text) {
  const int err = ReadWholeFile(path, text);
  if (err == ENOENT) {
    text.clear();
    return true;
  }
  return err == 0;
}

bool ReplaceProfile(const std::string& path, std::string_view text) {
  if (const std::string folder = ParentFolder(path); !folder.empty() && MakePrivateFolders(folder) != 0) return false;
  bool shortWrite = false;
  return ReplaceFile(path, text, NewFileMode::Private, shortWrite) == 0;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path) {
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  std::string text;
  if (!ReadProfileForWrite(path, text) || !SetProfileValue(text, section, key, value)) return false;
  return ReplaceProfile(path, text);
}
