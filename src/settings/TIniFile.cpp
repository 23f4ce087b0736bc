#include "TIniFile.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <utility>

#include "profile.h"

namespace {

// $HOME when set, else the account's home folder from the password database.
std::string HomeFolder() {
  if (const char* home = getenv("HOME"); home != nullptr && home[0] != '\0') return home;
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) return pw->pw_dir;
  return {};
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

std::string SettingsFolder() {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  const char* config = getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return WithSlash(config) + "pindoble/";
  return WithSlash(HomeFolder()) + ".config/pindoble/";
}

TIniFile::TIniFile(std::string fileName)
    : fileName_(std::move(fileName)), path_(SettingsFolder() + fileName_) {}

std::string TIniFile::ReadSettingText(std::string_view section, std::string_view key,
                                      std::string_view def) const {
  return GetPrivateProfileString(section, key, def, path_);
}

std::int32_t TIniFile::ReadSettingInteger(std::string_view section, std::string_view key,
                                          std::int32_t def) const {
  return ParseSettingInteger(ReadSettingText(section, key, "")).value_or(def);
}

void TIniFile::WriteSettingText(std::string_view section, std::string_view key,
                                std::string_view value) {
  if (!WritePrivateProfileString(section, key, value, path_))
    throw ESettingsError("Unable to write to " + fileName_);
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

void TIniFile::WriteText(Key key, std::string_view value) {
  WriteSettingText(kSection, KeyInfo(key).name, value);
}

void TIniFile::WriteInteger(Key key, std::int32_t value) {
  WriteSettingInteger(kSection, KeyInfo(key).name, value);
}
