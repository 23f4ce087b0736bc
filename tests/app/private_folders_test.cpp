// Folders that belong to another user: the window says so in the error box,
// naming the folder, and reads or writes nothing there.
#include "another_user.h"
#include "app_test_support.h"

namespace {

QString Refused(const std::string& folder) {
  return QString::fromStdString("Cannot use folder \"" + folder + "\". It belongs to another user.");
}

TEST_F(AppTest, FoldersOfAnotherUserAreNamedAndLeftAlone) {
  Settings("width=555\r\nkeep=1\r\ntabcount=2\r\ntabnum=1\r\n");
  WriteBytes(Sheet(1), "their sheet");
  const std::string ini = ReadBytes(IniPath());
  const std::string notes = NotesFolderLocation();

  ScopedAnotherUser other;
  Start();
  Show();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], Refused(SettingsFolder()));
  EXPECT_NE(form->ClientWidth(), 555) << "nothing may be read from their settings";
  EXPECT_NE(MemoText(), "their sheet");

  EXPECT_FALSE(Close()) << "the exit can store nothing, so the window stays";
  ASSERT_EQ(dialogs.errors.size(), 2u);
  EXPECT_EQ(dialogs.errors[1], Refused(notes));

  EXPECT_EQ(ReadBytes(IniPath()), ini);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(notes)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, std::set<std::string>{"1.pnb"});
}

}  // namespace
