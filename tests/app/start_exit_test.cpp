// Start and exit of the main window: settings restored and stored, sheets
// rebuilt, and every way a step can fail.
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app_test_support.h"
#include "TScreen.h"
#include "setting_values.h"

namespace {

// The [pindoble] section as key -> value, in file order.
std::vector<std::pair<std::string, std::string>> SectionLines(const std::string& ini) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::istringstream in(ini);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      inside = line == "[pindoble]";
      continue;
    }
    const auto eq = line.find('=');
    if (inside && eq != std::string::npos) keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return keys;
}

using StartExit = AppTest;

TEST_F(StartExit, FirstStartShowsHelpAndExitWritesTheFourteenKeys) {
  TForm1& f = Start();
  EXPECT_EQ(MemoText(), kHelpText);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 1);
  EXPECT_EQ(f.TabControl1->Tabs[0], "0");
  EXPECT_EQ(f.ClientWidth(), 320);
  EXPECT_EQ(f.ClientHeight(), 160);
  const int left = (Screen::Width() - f.Width()) / 2, top = (Screen::Height() - f.Height()) / 2;
  EXPECT_EQ(f.Left(), left);
  EXPECT_EQ(f.Top(), top);
  EXPECT_TRUE(dialogs.errors.empty());

  ASSERT_TRUE(Close());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"fontname", "arial"}, {"fontsize", "7"},   {"fontcolor", "clBlack"},      {"fontstyle", "0"},
      {"ontop", "0"},        {"title", "1"},      {"keep", "1"},                 {"width", "320"},
      {"height", "160"},     {"left", std::to_string(left)}, {"top", std::to_string(top)}, {"font", "7"},
      {"tabcount", "1"},     {"tabnum", "0"}};
  EXPECT_EQ(SectionLines(ReadBytes(IniPath())), expected);
  EXPECT_EQ(ReadBytes(Sheet(0)), kHelpText);  // Keep is on: the sheet stays
}

// The help text as the program's description gives it, line by line; lines
// 3 (a credit line) and 45 (an invitation to write for a new version) are
// ours to word, so only their shape is checked.
TEST_F(StartExit, HelpTextIsTheDescribedFortyFiveLines) {
  const std::vector<std::string> described = {
      "Pindoble",
      "--------",
      "",  // 3: checked below
      "",
      "",
      "Pindoble is a small tool to make notes.",
      "You can keep it somewhere in a corner of your screen while your working and need to jot down some data.",
      "It is designed specifically for this function so it has no advanced features you'll find in text editors.",
      "The window can be made small enough to not be in the way and you can save and load your notes to a "
      "separate textfile.",
      "",
      "",
      "Here is what the buttons do:",
      "",
      "On top",
      "If this button is down, the window wiil stay on top of (most) other windows.",
      "",
      "Title",
      "Release this button down to make the titlebar disappear. This way the window is smaller and can not be "
      "resized. You can still drag it by the edges.",
      "",
      "Keep",
      "If this button is down Pindoble will remember all your notes and load them on the next session.",
      "Otherwise all your notes will be lost when the program is closed.",
      "",
      "New",
      "Open a new tab with an empty text sheet. Helps to organize your notes.",
      "",
      "Close",
      "Close a tab if you no longer need it.",
      "",
      "Load",
      "Load text from a file into a new sheet.",
      "",
      "Save",
      "Save the text on one sheet to a textfile. Handy if you want to keep part of your notes, but not all.",
      "",
      "+Font & -Font",
      "Resizes the font. The Font button lets you pick another font.",
      "",
      "Exit",
      "When the program closes all settings are stored. The notes will only be stored if the Keep button is down.",
      "",
      "Notes 2016: ",
      "- After rediscovering this little program I noticed it didn't always save the text in the open tab. That "
      "is fixed now. :)",
      "- In case you're wondering: data is stored in $Users>[Current User]>AppData>Local>Temp in plain text "
      "files with the extension .pnb.",
      "",  // 45: checked below
  };
  // What the editor holds after a first start, split at its CR LF breaks.
  Start();
  const std::string help = MemoText();
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t at; (at = help.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(help.substr(from, at - from));
  lines.push_back(help.substr(from));

  ASSERT_EQ(lines.size(), described.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i].find_first_of("\r\n"), std::string::npos);  // no lone CR or LF
    if (i == 2) {
      // A year, and who wrote it.
      EXPECT_TRUE(std::regex_search(lines[i], std::regex("(19|20)[0-9]{2} +[A-Za-z]"))) << lines[i];
    } else if (i == 44) {
      EXPECT_EQ(lines[i].rfind("- ", 0), 0u) << lines[i];
      EXPECT_NE(lines[i].find("e-mail"), std::string::npos) << lines[i];
      EXPECT_NE(lines[i].find('@'), std::string::npos) << lines[i];
    } else {
      EXPECT_EQ(lines[i], described[i]);
    }
  }
}

TEST_F(StartExit, KeepRebuildsTabsAndShowsTheRememberedSheetWithoutWriting) {
  Settings("tabcount=3\r\ntabnum=1\r\n");
  for (int n = 0; n < 3; ++n) WriteBytes(Sheet(n), "sheet " + std::to_string(n));
  const auto before = SheetStamps(3);
  TForm1& f = Start();
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 3);
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "sheet 1");
  EXPECT_EQ(SheetStamps(3), before);
}

TEST_F(StartExit, TabCountGivesThatManyTabsAndIsBounded) {
  const std::pair<const char*, int> cases[] = {{"0", 1},  {"1", 1},          {"-4", 1},
                                               {"2", 2},  {"5", 5},          {"2000000000", kMaxTabCount},
                                               {"x", 1}};
  for (auto [value, tabs] : cases) {
    Settings(std::string("tabcount=") + value + "\r\n");
    TForm1& f = Start();
    ASSERT_EQ(f.TabControl1->Tabs.Count(), tabs) << value;
    EXPECT_EQ(f.TabControl1->Tabs[tabs - 1], QString::number(tabs - 1)) << value;
  }
}

// With Keep off the sheets a crash left come back all the same (a gap
// closed), and the exit clears them into the trash: nothing with text is
// lost for good, and the next start shows the help text.
TEST_F(StartExit, KeepOffClearsIntoTheTrashAtExitAndNextStartShowsHelp) {
  Settings("keep=0\r\ntabcount=3\r\ntabnum=2\r\n");
  WriteBytes(Sheet(2), "two");
  WriteBytes(Sheet(1000), "beyond the old purge");
  TForm1& f = Start();
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);  // tabcount and tabnum are not read
  EXPECT_EQ(MemoText(), "two");
  ASSERT_TRUE(Close());
  for (int n : {0, 1, 2, 1000}) EXPECT_FALSE(std::filesystem::exists(Sheet(n))) << n;
  EXPECT_EQ(ReadBytes(Trashed("0.pnb")), "two");
  EXPECT_EQ(ReadBytes(Trashed("1.pnb")), "beyond the old purge");
  EXPECT_EQ(Ini("keep"), "0");
  EXPECT_EQ(Ini("tabcount"), "2");

  TForm1& again = Start();
  EXPECT_EQ(again.TabControl1->Tabs.Count(), 1);
  EXPECT_EQ(MemoText(), kHelpText);
  ASSERT_TRUE(Close());
  EXPECT_FALSE(std::filesystem::exists(Trashed("0.2.pnb"))) << "the help text is no note to keep";
}

struct SettingCase {
  const char* name;
  const char* lines;
  std::function<void(TForm1&)> check;
  std::vector<std::pair<const char*, const char*>> written;
};

class SettingCases : public AppTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingCases, RestoredAndWrittenBack) {
  const SettingCase& c = GetParam();
  Settings(c.lines);
  TForm1& f = Start();
  EXPECT_TRUE(dialogs.errors.empty());
  c.check(f);
  ASSERT_TRUE(Close());
  for (auto [key, value] : c.written) EXPECT_EQ(Ini(key), value) << key;
}

bool On(const TPanel* p) { return p->BevelOuter() == bvLowered && p->Font.Style() == fsItalic; }
bool Off(const TPanel* p) { return p->BevelOuter() == bvRaised && p->Font.Style() == 0; }

INSTANTIATE_TEST_SUITE_P(
    Table, SettingCases,
    ::testing::Values(
        SettingCase{"OnTop1", "ontop=1\r\n",
                    [](TForm1& f) { EXPECT_TRUE(On(f.Panel2)); EXPECT_EQ(f.FormStyle(), fsStayOnTop); },
                    {{"ontop", "1"}}},
        SettingCase{"OnTop2IsOff", "ontop=2\r\n",
                    [](TForm1& f) { EXPECT_TRUE(Off(f.Panel2)); EXPECT_EQ(f.FormStyle(), fsNormal); },
                    {{"ontop", "0"}}},
        SettingCase{"TitleWordIsDefaultOn", "title=yes\r\n",
                    [](TForm1& f) {
                      EXPECT_TRUE(On(f.Panel3));
                      EXPECT_EQ(f.BorderStyle(), bsSizeable);
                      EXPECT_EQ(f.Panel0->BevelOuter(), bvNone);
                    },
                    {{"title", "1"}}},
        SettingCase{"TitleOff", "title=0\r\nwidth=250\r\nheight=120\r\n",
                    [](TForm1& f) {
                      EXPECT_TRUE(Off(f.Panel3));
                      EXPECT_EQ(f.BorderStyle(), bsNone);
                      EXPECT_EQ(f.Panel0->BevelOuter(), bvRaised);
                      EXPECT_EQ(f.Width(), 250);  // no frame: the window is its client area
                      EXPECT_EQ(f.Height(), 120);
                    },
                    {{"title", "0"}, {"width", "250"}, {"height", "120"}}},
        SettingCase{"KeepHex", "keep=0x1\r\n", [](TForm1& f) { EXPECT_TRUE(On(f.Panel4)); }, {{"keep", "1"}}},
        SettingCase{"KeepZero", "keep=0\r\n", [](TForm1& f) { EXPECT_TRUE(Off(f.Panel4)); }, {{"keep", "0"}}},
        SettingCase{"FontStyle3", "fontstyle=3\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Style(), TFontStyles{fsBold | fsItalic}); },
                    {{"fontstyle", "3"}}},
        SettingCase{"FontStyle4IsRegular", "fontstyle=4\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Style(), 0u); }, {{"fontstyle", "0"}}},
        SettingCase{"ColourDollar", "fontcolor=$000000FF\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Color(), clRed); }, {{"fontcolor", "clRed"}}},
        SettingCase{"ColourOutsideTable", "fontcolor=$00002040\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Color(), 0x00002040); },
                    {{"fontcolor", "$00002040"}}},
        SettingCase{"FontNameCutTo31", "fontname=abcdefghijklmnopqrstuvwxyz0123456789\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Name(), "abcdefghijklmnopqrstuvwxyz01234"); },
                    {{"fontname", "abcdefghijklmnopqrstuvwxyz01234"}}},
        SettingCase{"EmptyFontNameKeepsArial", "fontname=\r\n",
                    [](TForm1& f) { EXPECT_EQ(f.Memo1->Font.Name(), "arial"); }, {{"fontname", "arial"}}},
        // Beyond the screen's bottom-left corner: moved to the nearest place on it.
        SettingCase{"PlaceOffScreenMovedOntoIt", "left=-5000\r\ntop=90000\r\n",
                    [](TForm1& f) {
                      const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
                      EXPECT_EQ(f.Left(), area.left());
                      EXPECT_EQ(f.Top(), area.bottom() + 1 - f.Height());
                    },
                    {{"left", "0"}}},
        SettingCase{"SizesBelowZeroKeepCounting", "fontsize=-12\r\nfont=0\r\nwidth=-40\r\nheight=0\r\n",
                    [](TForm1& f) {
                      EXPECT_EQ(f.Memo1->Font.Size(), -12);
                      EXPECT_EQ(f.Font.Size(), 0);
                      EXPECT_GE(f.ClientWidth(), 1);  // what the window system allows
                    },
                    {{"fontsize", "-12"}, {"font", "0"}}},
        SettingCase{"HugeSizes", "fontsize=100000\r\nfont=5000\r\nwidth=2000000000\r\nheight=99999\r\n",
                    [](TForm1& f) {
                      EXPECT_EQ(f.Memo1->Font.Size(), 100000);
                      EXPECT_EQ(f.Font.Size(), 5000);
                    },
                    {{"fontsize", "100000"}, {"font", "5000"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartExit, UnreadableColourFailsTheStartWithDesignValues) {
  Settings("fontname=courier\r\nfontsize=12\r\nfontcolor=red\r\nontop=1\r\ntitle=0\r\nkeep=0\r\nwidth=500\r\n");
  TForm1& f = Start();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], "'red' is not a valid integer value.");
  EXPECT_EQ(dialogs.captions[0], TApplication::Title());
  EXPECT_EQ(f.Memo1->Font.Name(), "courier");
  EXPECT_EQ(f.Memo1->Font.Size(), 12);
  EXPECT_EQ(f.Memo1->Font.Color(), clWindowText);
  // The switches as the form describes them: ontop=1 was not read yet.
  EXPECT_TRUE(Off(f.Panel2));
  EXPECT_EQ(f.Panel3->BevelOuter(), bvLowered);
  EXPECT_EQ(f.Panel4->BevelOuter(), bvLowered);
  EXPECT_EQ(f.FormStyle(), fsNormal);
  EXPECT_EQ(f.BorderStyle(), bsSizeable);
  EXPECT_EQ(f.ClientWidth(), 680);
  EXPECT_EQ(f.ClientHeight(), 441);
  EXPECT_EQ(f.Left(), 184);
  EXPECT_EQ(f.Top(), 112);
  EXPECT_EQ(f.Font.Size(), 7);
  EXPECT_EQ(f.Font.Name(), "arial");
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 1);
  EXPECT_EQ(MemoText(), kHelpText);
  ASSERT_TRUE(Close());
  EXPECT_EQ(Ini("fontcolor"), "clWindowText");
  EXPECT_EQ(Ini("keep"), "1");
}

TEST_F(StartExit, ShownSheetThatCannotBeReadIsNotOverwrittenAtExit) {
  Settings("tabcount=2\r\ntabnum=1\r\n");
  WriteBytes(Sheet(0), "zero");
  // A regular file whose read fails, even for root.
  ASSERT_EQ(symlink("/proc/self/mem", SheetPath(1).c_str()), 0);
  TForm1& f = Start();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot open file \"" + SheetPath(1) + "\". Input/output error.");
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), kHelpText);
  ASSERT_TRUE(Close());
  EXPECT_TRUE(std::filesystem::is_symlink(Sheet(1)));  // not replaced by the help text
  EXPECT_EQ(Ini("tabnum"), "1");
}

TEST_F(StartExit, EditedTextIsStoredEvenOverASheetThatCouldNotBeRead) {
  Settings("tabcount=1\r\ntabnum=0\r\n");
  ASSERT_EQ(symlink("/proc/self/mem", SheetPath(0).c_str()), 0);
  TForm1& f = Start();
  ASSERT_EQ(dialogs.errors.size(), 1u);
  std::filesystem::remove(Sheet(0));  // so the store can land
  f.Memo1->selectAll();
  f.Memo1->insertPlainText(QStringLiteral("typed"));
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadBytes(Sheet(0)), "typed");
}

// A tabnum beyond the tabs whose sheet file exists: the file gets the tab
// after the others (the gap before it closed), and tabnum follows it.
TEST_F(StartExit, TabNumOfASheetBeyondTheTabsFollowsItsFile) {
  Settings("tabcount=2\r\ntabnum=5\r\n");
  WriteBytes(Sheet(0), "zero");
  WriteBytes(Sheet(1), "one");
  WriteBytes(Sheet(5), "five");
  TForm1& f = Start();
  EXPECT_EQ(form->CurrentSheet, 2);
  EXPECT_EQ(f.TabControl1->TabIndex(), 2);
  EXPECT_EQ(MemoText(), "five");
  f.Memo1->appendPlainText(QStringLiteral("more"));
  ASSERT_TRUE(Close());
  EXPECT_EQ(ReadBytes(Sheet(2)), "five\r\nmore");
  EXPECT_FALSE(std::filesystem::exists(Sheet(5)));
  EXPECT_EQ(Ini("tabnum"), "2");
  EXPECT_EQ(Ini("tabcount"), "3");
}

TEST_F(StartExit, ShownSheetThatCannotBeStoredKeepsTheWindowOpen) {
  Settings("keep=0\r\ntabcount=2\r\n");
  // Found at the start, so the exit stores over them (a file that appears
  // later is another program's, which the exit leaves alone).
  WriteBytes(Sheet(0), "old");
  WriteBytes(Sheet(1), "other");
  Start();
  // Typed into: an unchanged sheet would need no store at all.
  form->Memo1->insertPlainText(QStringLiteral("typed "));
  chmod(SheetPath(0).c_str(), 0444);
  const std::string iniBefore = ReadBytes(IniPath());
  ASSERT_FALSE(Close());
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0].toStdString(), "Cannot create file \"" + SheetPath(0) + "\". Permission denied.");
  EXPECT_EQ(ReadBytes(IniPath()), iniBefore);  // no setting written
  EXPECT_EQ(ReadBytes(Sheet(0)), "old");
  EXPECT_EQ(ReadBytes(Sheet(1)), "other");  // nothing purged
  // A second close repeats the whole sequence and succeeds once the file can be written.
  chmod(SheetPath(0).c_str(), 0644);
  ASSERT_TRUE(Close());
  EXPECT_FALSE(std::filesystem::exists(Sheet(1)));
  EXPECT_EQ(Ini("keep"), "0");
}

TEST_F(StartExit, SettingThatCannotBeWrittenKeepsTheWindowOpen) {
  TForm1& f = Start();
  // The settings folder cannot be made: a file stands where it would go.
  std::filesystem::create_directories(PrivateHome::Root() / "config");
  WriteBytes(PrivateHome::Root() / "config" / "pindoble", "not a folder");
  f.Memo1->setPlainText(QStringLiteral("kept"));
  ASSERT_FALSE(Close());
  ASSERT_EQ(dialogs.errors.size(), 1u);
  EXPECT_EQ(dialogs.errors[0], "Unable to write to control.ini.");
  EXPECT_EQ(ReadBytes(Sheet(0)), "kept");  // the sheet was stored first
}

TEST_F(StartExit, ExitButtonRunsTheSameCloseAsTheTitleBar) {
  TForm1& f = Start();
  Show();
  f.Button8->click();
  QApplication::processEvents();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(Ini("tabcount"), "1");
}

// Whether the bar, as it stands, is laid out for the window font and the
// bar's width; empty when it is, else what is off.
std::string BarLayoutMismatch(TForm1& f) {
  std::ostringstream off;
  if (f.Panel1->Height() != f.Canvas.TextHeight("Caption") + 12) off << "bar height " << f.Panel1->Height() << "; ";
  if (f.TabControl1->TabHeight() != f.Button1->Height()) off << "tab height " << f.TabControl1->TabHeight() << "; ";
  if (f.Panel2->Width() != f.Canvas.TextWidth("On top ")) off << "switch width " << f.Panel2->Width() << "; ";
  const int rowEnd = f.Button8->Left() + f.Button8->Width() + 4 + f.Button1->Width() % 2;
  if (rowEnd != f.Panel1->Width()) off << "button row ends at " << rowEnd << " of " << f.Panel1->Width() << "; ";
  const bool shortCaptions = f.Button1->Width() < f.Canvas.TextWidth("Close") + 4;
  if (f.Button2->Caption() != (shortCaptions ? "C" : "Close")) off << "caption " << f.Button2->Caption().toStdString();
  return off.str();
}

// Records the bar as it stands each time the window comes on the screen.
class LayoutAtExpose : public QObject {
 public:
  explicit LayoutAtExpose(TForm1& form) : form_(form) { qApp->installEventFilter(this); }
  ~LayoutAtExpose() override { qApp->removeEventFilter(this); }
  std::vector<std::string> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    QWindow* window = form_.windowHandle();
    if (event->type() == QEvent::Expose && window != nullptr && watched == window && window->isExposed())
      seen.push_back(BarLayoutMismatch(form_));
    return false;
  }

 private:
  TForm1& form_;
};

// A show lays the bar out before the window is on the screen, every time it
// is shown: also when nothing changed size since the last show, so no resize
// event would lay it out.
TEST_F(StartExit, EveryShowLaysTheBarOutBeforeTheWindowIsOnTheScreen) {
  TForm1& f = Start();
  LayoutAtExpose probe(f);
  Show();
  ASSERT_FALSE(probe.seen.empty());
  EXPECT_EQ(probe.seen[0], "");
  EXPECT_EQ(f.Button1->Caption(), "New");  // full captions at the default width
  const std::size_t firstShow = probe.seen.size();

  f.hide();
  QApplication::processEvents();
  // A bigger window font that no layout pass has followed yet.
  const int barHeight = f.Panel1->Height();
  f.Font.SetSize(f.Font.Size() + 6);
  ASSERT_NE(BarLayoutMismatch(f), "");
  Show();
  ASSERT_GT(probe.seen.size(), firstShow);
  EXPECT_EQ(probe.seen[firstShow], "");
  EXPECT_GT(f.Panel1->Height(), barHeight);
}

}  // namespace

// Every number at the end of the 32-bit range: a window too large for any
// screen, placed where no screen is, with fonts too large to have a pixel
// height. The window lies on the screen, no larger than it, with fonts that
// can be read, and the exit stores what was shown.
TEST_F(StartExit, EveryNumberAtAnEndOfTheRangeStillGivesAUsableWindow) {
  const char* keys[] = {"fontsize", "fontstyle", "ontop", "title", "keep", "width",
                        "height",   "left",      "top",   "font",  "tabcount", "tabnum"};
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const char* value : {"2147483647", "-2147483648"}) {
    std::string lines;
    for (const char* key : keys) lines += std::string(key) + "=" + value + "\r\n";
    Settings(lines);
    TForm1& f = Start();
    EXPECT_TRUE(dialogs.errors.empty()) << value;
    EXPECT_TRUE(area.contains(QRect(f.Left(), f.Top(), f.Width(), f.Height()))) << value;
    EXPECT_LE(f.ClientWidth(), screen.width()) << value;
    EXPECT_LE(f.ClientHeight(), screen.height()) << value;
    EXPECT_EQ(f.Memo1->Font.Size(), 7) << value;  // the fonts they had before
    EXPECT_EQ(f.Font.Size(), 7) << value;
    Show();
    ASSERT_TRUE(Close()) << value;
    EXPECT_EQ(Ini("fontsize"), "7") << value;
    EXPECT_EQ(Ini("font"), "7") << value;
    EXPECT_EQ(Ini("width"), std::to_string(f.ClientWidth())) << value;
    EXPECT_EQ(Ini("left"), std::to_string(f.Left())) << value;
    form.reset();
  }
}
