// Builds the main window for real under Qt's offscreen platform, in private
// folders, with every modal box answered by a script.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <sys/stat.h>

#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "TApplication.h"
#include "accessibility.h"
#include "TDialogs.h"
#include "TIniFile.h"
#include "pindoble_d2_main.h"
#include "offscreen_only.h"
#include "private_home.h"
#include "test_files.h"
#include "sheet_files.h"

class ScriptedDialogs : public DialogSeam {
 public:
  std::vector<QString> errors;    // texts of the error boxes shown
  std::vector<QString> messages;  // texts of the plain message boxes
  std::vector<QString> captions;  // captions of both kinds, in order
  // Answers for the next file dialogs: a name (typed or chosen) or nullopt for Cancel.
  std::deque<std::optional<QString>> fileAnswers;
  std::vector<QString> initialDirs;  // what each file dialog was asked to start in
  std::vector<QString> startNames;   // the file name each file dialog started from
  // Answer for the next font dialog: edits the dialog's font, or nullptr for Cancel.
  std::deque<std::function<void(TFontDialog&)>> fontAnswers;

  void ErrorBox(const QString& caption, const QString& text) override {
    captions.push_back(caption);
    errors.push_back(text);
  }
  void MessageBox(const QString& caption, const QString& text) override {
    captions.push_back(caption);
    messages.push_back(text);
  }
  bool ExecuteOpen(TOpenDialog& d) override { return AnswerFile(d); }
  bool ExecuteSave(TSaveDialog& d) override { return AnswerFile(d); }
  bool ExecuteFont(TFontDialog& d) override {
    if (fontAnswers.empty()) ADD_FAILURE() << "unexpected font dialog";
    if (fontAnswers.empty() || !fontAnswers.front()) {
      if (!fontAnswers.empty()) fontAnswers.pop_front();
      return false;
    }
    auto answer = fontAnswers.front();
    fontAnswers.pop_front();
    answer(d);
    return true;
  }

 private:
  bool AnswerFile(TFileDialog& d) {
    initialDirs.push_back(d.InitialDir());
    startNames.push_back(d.FileName);
    if (fileAnswers.empty()) {
      ADD_FAILURE() << "unexpected file dialog";
      return false;
    }
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (!answer) return false;
    d.FileName = *answer;
    return true;
  }
};


// What tells whether a sheet file was written: a store replaces the file (new
// inode), an emptying or writing changes the mtime and size.
struct FileStamp {
  ino_t inode;
  timespec mtime;
  off_t size;
  bool operator==(const FileStamp& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && size == o.size;
  }
};

// The stamps of the sheet files 0 to upTo that exist.
inline std::map<int, FileStamp> SheetStamps(int upTo) {
  std::map<int, FileStamp> stamps;
  for (int n = 0; n <= upTo; ++n) {
    struct stat st {};
    if (lstat(SheetPath(n).c_str(), &st) == 0) stamps[n] = {st.st_ino, st.st_mtim, st.st_size};
  }
  return stamps;
}

// One test: empty private folders, scripted dialogs, and a window built on demand.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove_all(PrivateHome::Root() / "config");
    std::filesystem::remove_all(PrivateHome::Root() / "state");
    std::filesystem::remove_all(PrivateHome::Root() / "data");
    std::filesystem::remove_all(PrivateHome::Root() / "home" / "files");
    std::filesystem::create_directories(PrivateHome::Root() / "home" / "files");
    TApplication::SetDialogs(&dialogs);
  }
  void TearDown() override {
    form.reset();
    TApplication::SetDialogs(nullptr);
  }

  static std::filesystem::path IniPath() { return SettingsFolder() + "control.ini"; }
  static std::filesystem::path Sheet(int n) { return SheetPath(n); }
  static std::filesystem::path Files() { return PrivateHome::Root() / "home" / "files"; }
  // Where Close puts a sheet's file, and the entry a file manager restores it by.
  static std::filesystem::path Trashed(const std::string& name) { return PrivateHome::Root() / "data/Trash/files" / name; }
  static std::filesystem::path TrashInfo(const std::string& name) {
    return PrivateHome::Root() / "data/Trash/info" / (name + ".trashinfo");
  }
  static std::string Ini(const std::string& key) {
    return GetPrivateProfileStringForTest(key);
  }
  static std::string GetPrivateProfileStringForTest(const std::string& key) {
    TIniFile ini("control.ini");
    return ini.ReadSettingText("pindoble", key, "<missing>");
  }
  // Writes a [pindoble] section with the given key=value lines.
  static void Settings(const std::string& lines) { WriteBytes(IniPath(), "[pindoble]\r\n" + lines); }

  TForm1& Start() {
    form = std::make_unique<TForm1>();
    return *form;
  }
  void Show() {
    form->show();
    QApplication::processEvents();
  }
  // Built, shown and the active window, as keys typed by a user need.
  TForm1& StartActive() {
    TForm1& f = Start();
    Show();
    f.activateWindow();
    QApplication::setActiveWindow(&f);
    QApplication::processEvents();
    return f;
  }
  // Asks the window to close, as the title bar's close button does.
  bool Close() { return form->close(); }
  std::string MemoText() const { return form->Memo1->Lines.Text(); }

  ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

#define PINDOBLE_APP_TEST_MAIN()                                  \
  int main(int argc, char** argv) {                               \
    UseOffscreenOnly();                                           \
    QApplication app(argc, argv);                                 \
    InstallAccessibility();                                       \
    ::testing::InitGoogleTest(&argc, argv);                       \
    ::testing::AddGlobalTestEnvironment(new PrivateHome);         \
    return RUN_ALL_TESTS();                                       \
  }
