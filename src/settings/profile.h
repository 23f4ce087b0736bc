// Profile (INI) files with the semantics of the Windows private-profile
// functions, so control.ini behaves as users of such files expect.
#pragma once

#include <string>
#include <string_view>

// The value of key in section, or def without its trailing spaces when the
// file, section or key is missing. Names match without regard to case; blanks
// (space, tab, vertical tab) around names, given or in the file, and around
// values are cut; one pair of matching enclosing quotes is removed; at most
// 2047 characters are returned. Only the first section of a name and, in it,
// the first key of a name count; a line whose first non-blank is ";" is a
// comment, one whose first non-blank is "[" a section header.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, const std::string& path);
// The same lookup in a file's text already read; nullptr is a file that could
// not be read.
std::string ProfileStringFromText(std::string_view section, std::string_view key,
                                  std::string_view def, const std::string* text);

// Sets key in section to value, adding key, section, file and folder when
// missing. Every byte it does not change stays; added lines end in CR LF, and
// so does a rewritten last line that had no break; the file is replaced
// atomically. False when the file could not be written.
// A key line that differs only in case is the same key: its value is replaced
// and its spelling kept. A new key follows the section's last key line.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

// The same change made to a file's text in memory; false (the text as it
// was) for a value that cannot be stored.
bool SetProfileValue(std::string& text, std::string_view section, std::string_view key, std::string_view value);
// The file's text as a write starts from: empty for a missing file; false
// when it exists but cannot be read (writing it would lose what it holds).
bool ReadProfileForWrite(const std::string& path, std::string& text);
// Replaces the file atomically by the text, making its folder when missing.
bool ReplaceProfile(const std::string& path, std::string_view text);
