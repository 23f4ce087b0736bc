// The settings-file object: bound to a file name, holding no values of its
// own; every read and write goes straight to the profile file, unless asked
// to read from one copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setting_values.h"

class TIniFile {
 public:
  // "control.ini" lives in $XDG_CONFIG_HOME/pindoble/ (default
  // ~/.config/pindoble/); messages still name the file as given.
  explicit TIniFile(std::string_view fileName);

  // From here on reads look in one copy of the file, read at the first of
  // them, until a write through this object: the start reads every key at
  // once, and a read of the whole file for each costs more than the keys.
  void ReadFromOneCopy() { oneCopy_ = true; }

  // From here on writes go to one copy of the file in memory, read at the
  // first of them, until WriteCollected replaces the file with it at once:
  // the exit's keys land together or not at all, and cost one flush. A write
  // that fails on the way puts the keys before it on disk first, as writing
  // them one by one would have.
  void CollectWrites() { collecting_ = true; }
  // Throws ESettingsError "Unable to write to <file name>".
  void WriteCollected();

  std::string ReadSettingText(std::string_view section, std::string_view key,
                              std::string_view def) const;
  std::int32_t ReadSettingInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const;
  // Throws ESettingsError "Unable to write to <file name>".
  void WriteSettingText(std::string_view section, std::string_view key, std::string_view value);
  void WriteSettingInteger(std::string_view section, std::string_view key, std::int32_t value);

  // Shorthands over the key table, in section "pindoble".
  std::string ReadText(Key key) const;
  std::int32_t ReadInteger(Key key) const;
  std::int32_t ReadInteger(Key key, std::int32_t def) const;
  // For a default that costs something to work out: none when the key is
  // missing or unreadable.
  std::optional<std::int32_t> ReadIntegerIfSet(Key key) const;
  void WriteText(Key key, std::string_view value);
  void WriteInteger(Key key, std::int32_t value);

 private:
  const std::string* FileText() const;

  std::string fileName_;  // as given, for messages
  std::string path_;
  bool oneCopy_ = false;
  // The file as the last read found it; none before, and after a write.
  mutable std::optional<std::string> text_;
  mutable bool unreadable_ = false;
  bool collecting_ = false;
  // The collected file text and whether it differs from the file's.
  std::optional<std::string> collected_;
  bool collectedChanged_ = false;
};

// $XDG_CONFIG_HOME/pindoble/ (or ~/.config/pindoble/), ending in "/".
std::string SettingsFolder();
