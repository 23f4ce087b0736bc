/*
 * Settings access over one profile file: text and integer reads and writes, by section and key or
 * through the key table. Reads funnel through ReadSettingText, which looks the key up in the text
 * FileText supplies. Writes funnel through WriteSettingText, which either rewrites the file at
 * once or edits a text held in memory; after CollectWrites, values reach the disk only when
 * WriteCollected runs. A write drops the text kept for reading, so the next read loads the file
 * again.
 */
#include "TIniFile.h"

#include "file_io.h"
#include "folders.h"
#include "profile.h"

namespace {

// Reads and writes alike stop at a folder another user owns.
void RefuseForeignFolder(const std::string& folder) {
  if (CheckOwnFolder(folder) == FolderOwner::Foreign) throw ESettingsError(ForeignFolderText(folder));
}

}  // namespace

std::string SettingsFolder() { return XdgFolder("XDG_CONFIG_HOME", ".config") + "pindoble/"; }

TIniFile::TIniFile(std::string_view fileName) : fileName_(fileName), path_(SettingsFolder() + fileName_) {}

// The pointer refers to text_, so it holds only until the next FileText call or write. Null stands
// for a file that could not be read, and lookups then give their default.
const std::string* TIniFile::FileText() const {
  // With one copy, a failed read is remembered too, so a missing file is not tried again for each
  // key.
  if (!oneCopy_ || (!text_ && !unreadable_)) {
    RefuseForeignFolder(SettingsFolder());
    text_.reset();
    std::string text;
    unreadable_ = ReadWholeFile(path_, text) != 0;
    if (!unreadable_) text_ = std::move(text);
  }
  return text_ ? &*text_ : nullptr;
}

std::string TIniFile::ReadSettingText(std::string_view section, std::string_view key,
                                      std::string_view def) const {
  return ProfileStringFromText(section, key, def, FileText());
}

std::int32_t TIniFile::ReadSettingInteger(std::string_view section, std::string_view key,
                                          std::int32_t def) const {
  // An empty default makes a missing key fail to parse, so it falls back to def just as a
  // malformed value such as "12x" does.
  return ParseSettingInteger(ReadSettingText(section, key, "")).value_or(def);
}

void TIniFile::WriteSettingText(std::string_view section, std::string_view key,
                                std::string_view value) {
  const std::string folder = SettingsFolder();
  // While collecting, the folder is made and checked only until the first read of the file
  // succeeds.
  if (!collecting_ || !collected_) {
    MakePrivateFolders(folder);
    RefuseForeignFolder(folder);
  }
  text_.reset();
  unreadable_ = false;
  if (!collecting_) {
    if (!WritePrivateProfileString(section, key, value, path_))
      throw ESettingsError("Unable to write to " + fileName_);
    return;
  }
  if (!collected_) {
    std::string text;
    if (!ReadProfileForWrite(path_, text)) throw ESettingsError("Unable to write to " + fileName_);
    collected_ = std::move(text);
  }
  if (!SetProfileValue(*collected_, section, key, value)) {
    // The keys before this one stay written, as one by one.
    try {
      WriteCollected();
    } catch (const ESettingsError&) {
    }
    throw ESettingsError("Unable to write to " + fileName_);
  }
  collectedChanged_ = true;
}

void TIniFile::WriteCollected() {
  // All collecting state is cleared before the file is replaced, so even after a throw later
  // writes go straight to the file.
  collecting_ = false;
  std::optional<std::string> text = std::move(collected_);
  // Moving from an optional leaves it engaged; without the reset the next collection would start
  // from a moved-from text.
  collected_.reset();
  const bool changed = collectedChanged_;
  collectedChanged_ = false;
  if (!text || !changed) return;
  if (!ReplaceProfile(path_, *text)) throw ESettingsError("Unable to write to " + fileName_);
}

void TIniFile::WriteSettingInteger(std::string_view section, std::string_view key,
                                   std::int32_t value) {
  WriteSettingText(section, key, IntegerToText(value));
}

std::string TIniFile::ReadText(Key key) const {
  const SettingKey& info = KeyInfo(key);
  return ReadSettingText(kSection, info.name, info.textDefault);
}

std::int32_t TIniFile::ReadInteger(Key key) const { return ReadInteger(key, KeyInfo(key).intDefault); }

std::int32_t TIniFile::ReadInteger(Key key, std::int32_t def) const {
  return ReadSettingInteger(kSection, KeyInfo(key).name, def);
}

std::optional<std::int32_t> TIniFile::ReadIntegerIfSet(Key key) const {
  return ParseSettingInteger(ReadSettingText(kSection, KeyInfo(key).name, ""));
}

void TIniFile::WriteText(Key key, std::string_view value) {
  WriteSettingText(kSection, KeyInfo(key).name, value);
}

void TIniFile::WriteInteger(Key key, std::int32_t value) {
  WriteSettingInteger(kSection, KeyInfo(key).name, value);
}
