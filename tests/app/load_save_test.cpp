// Load and Save: the file dialogs through the seam and for real,
// the folders remembered in indir and outdir, and every way a step can fail.
#include <sys/stat.h>
#include <unistd.h>

#include <QFileDialog>
#include <QTimer>
#include <optional>

#include "app_test_support.h"
#include "sheet_stores.h"

namespace {

// Records what each file dialog started from, and answers with a name and,
// when given, another filter entry.
class DialogWatch : public ScriptedDialogs {
 public:
  // The dialog's fields as they stood before it was answered, since the answer changes the file
  // name and possibly the filter entry.
  struct Start {
    QString initialDir;
    QString fileName;
    int filterIndex;
    QString defaultExt;
    QString filter;
  };
  // Open and save dialogs share this list in the order they ran, so a test finds a run by its
  // index.
  std::vector<Start> starts;
  std::deque<int> filterAnswers;  // 0: leave the filter entry as it is

  // The base class is named in the call on purpose: an unqualified call would come back to this
  // override and never end.
  bool ExecuteOpen(TOpenDialog& d) override { return Watch(d, [&] { return ScriptedDialogs::ExecuteOpen(d); }); }
  bool ExecuteSave(TSaveDialog& d) override { return Watch(d, [&] { return ScriptedDialogs::ExecuteSave(d); }); }

 private:
  bool Watch(TFileDialog& d, const std::function<bool()>& answer) {
    // Must come before the answer is fetched, otherwise the record would hold the new name instead
    // of the one the dialog started with.
    starts.push_back({d.InitialDir(), d.FileName, d.FilterIndex, d.DefaultExt, d.Filter});
    const int filter = filterAnswers.empty() ? 0 : filterAnswers.front();
    // One entry is used up by a cancelled dialog too, so the queue stays in step with the order of
    // the dialogs.
    if (!filterAnswers.empty()) filterAnswers.pop_front();
    const bool confirmed = answer();
    // A cancelled run leaves the filter entry alone, as the program expects of a real dialog.
    if (confirmed && filter != 0) d.FilterIndex = filter;
    return confirmed;
  }
};

class LoadSave : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Set after the base's SetUp so that this object is the one asked. The tests here must
    // therefore look at watch, not at the base's dialogs.
    TApplication::SetDialogs(&watch);
  }
  // A file in the private files folder, as a full path.
  static std::string File(const std::string& name) { return (Files() / name).string(); }
  // An empty optional queues a cancelled dialog.
  void Answer(const std::optional<std::string>& name) {
    watch.fileAnswers.push_back(name ? std::optional<QString>(QString::fromStdString(*name)) : std::nullopt);
  }
  void Load(const std::optional<std::string>& name) {
    // The answer has to be waiting before the click, because the handler runs the dialog within
    // click(); when that returns, the load is over.
    Answer(name);
    form->Button3->click();
  }
  void Save(const std::optional<std::string>& name) {
    Answer(name);
    form->Button4->click();
  }
  std::vector<QString> Captions() const {
    std::vector<QString> captions;
    for (int i = 0; i < form->TabControl1->Tabs.Count(); ++i) captions.push_back(form->TabControl1->Tabs[i]);
    return captions;
  }
  // Every sheet file in the sheet folder, by name.
  static std::vector<std::string> SheetFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(TempFolder())) names.push_back(e.path().filename());
    // The order of a directory listing is unspecified, so the names are sorted to be comparable.
    std::sort(names.begin(), names.end());
    return names;
  }

  DialogWatch watch;
};

TEST_F(LoadSave, LoadCancelledChangesNothing) {
  Settings("indir=/some/where\r\n");
  // Taken before the program starts, so the comparison at the end covers the start as well as the
  // cancelled dialog.
  const std::string iniBefore = ReadBytes(IniPath());
  TForm1& f = Start();
  Load(std::nullopt);
  ASSERT_EQ(watch.starts.size(), 1u);
  EXPECT_EQ(watch.starts[0].initialDir, "/some/where");
  EXPECT_EQ(Captions(), std::vector<QString>{"0"});
  EXPECT_EQ(f.TabControl1->TabIndex(), 0);
  EXPECT_EQ(form->CurrentSheet, 0);
  EXPECT_EQ(MemoText(), kHelpText);
  // Cancelling also stores no sheet: the help text of a first start is still nowhere on disk.
  EXPECT_TRUE(SheetFiles().empty());
  EXPECT_EQ(ReadBytes(IniPath()), iniBefore);
  EXPECT_EQ(f.OpenDialog1.FileName, "");
  EXPECT_TRUE(watch.errors.empty());
}

TEST_F(LoadSave, LoadFromAFirstStartStoresTheHelpTextAndShowsTheFileInANewSheet) {
  WriteBytes(File("notes.txt"), "first\r\nsecond");
  TForm1& f = Start();
  Load(File("notes.txt"));
  EXPECT_TRUE(watch.errors.empty());
  // Load makes its new sheet first, and that step stores the sheet shown until then; this is how
  // the help text gets into sheet 0.
  EXPECT_EQ(ReadBytes(Sheet(0)), kHelpText);
  EXPECT_EQ(Captions(), (std::vector<QString>{"0", "1"}));
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "first\r\nsecond");
  EXPECT_EQ(ReadBytes(Sheet(1)), "first\r\nsecond");  // stored as it is loaded
  EXPECT_EQ(Ini("indir"), Files().string());
}

struct LoadCase {
  const char* name;
  // A std::string, since the content may be bytes that are not valid text in UTF-8.
  std::string bytes;  // the file's content
  std::string shown;  // the editor's text, with CR LF breaks
};

class LoadFile : public LoadSave, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadFile, ShowsTheFileInANewSheetStoredWithCrLfAtOnce) {
  const LoadCase& c = GetParam();
  WriteBytes(File("in.txt"), c.bytes);
  TForm1& f = Start();
  Load(File("in.txt"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_EQ(Captions(), (std::vector<QString>{"0", "1"}));
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), c.shown);
  // Text after the last break counts as a line even when empty: "a\r\nb\r\n" has two breaks and
  // gives three blocks.
  EXPECT_EQ(f.Memo1->document()->blockCount(),
            1 + static_cast<int>(std::count(c.shown.begin(), c.shown.end(), '\n')));  // a line each
  // Read before the window closes, which proves that loading itself stored the sheet; the second
  // read shows that closing leaves the same bytes.
  EXPECT_EQ(ReadBytes(Sheet(1)), c.shown);
  ASSERT_TRUE(AppTest::Close());
  EXPECT_EQ(ReadBytes(Sheet(1)), c.shown);
  EXPECT_EQ(ReadBytes(File("in.txt")), c.bytes);  // the loaded file is left as it was
}

// In LoneCrAndLfCr, "a\rb\n\rc" holds three breaks, because a CR after an LF counts on its own: a,
// b, an empty line, c. In Latin1 the single byte E9, which is not valid UTF-8, must come through
// unchanged.
INSTANTIATE_TEST_SUITE_P(LoadSave, LoadFile,
                         ::testing::Values(LoadCase{"LfOnly", "one\ntwo\n\nfour", "one\r\ntwo\r\n\r\nfour"},
                                           LoadCase{"Empty", "", ""},
                                           LoadCase{"CrLf", "a\r\nb\r\n", "a\r\nb\r\n"},
                                           LoadCase{"LoneCrAndLfCr", "a\rb\n\rc", "a\r\nb\r\n\r\nc"},
                                           LoadCase{"Latin1", std::string("caf\xE9\r\n", 6),
                                                    std::string("caf\xE9\r\n", 6)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSave, LoadOfAnEmptyFileGivesASheetAsAfterNew) {
  WriteBytes(File("empty.txt"), "");
  // Sheet 0 of two is shown, so the result also proves that the new sheet goes to the end and not
  // beside the shown one.
  Settings("tabcount=2\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  WriteBytes(Sheet(1), "one");
  TForm1& f = Start();
  Load(File("empty.txt"));
  EXPECT_EQ(Captions(), (std::vector<QString>{"0", "1", "2"}));
  EXPECT_EQ(f.TabControl1->TabIndex(), 2);
  EXPECT_EQ(form->CurrentSheet, 2);
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(ReadBytes(Sheet(2)), "");
  EXPECT_EQ(ReadBytes(Sheet(0)), "zero");
}

TEST_F(LoadSave, LoadOfAMissingTypedNameLeavesAnEmptyNewSheetAndNoIndir) {
  Settings("indir=/kept\r\n");
  TForm1& f = Start();
  Load(File("nothere"));  // typed without extension: "nothere.txt" is read
  ASSERT_EQ(watch.errors.size(), 1u);
  EXPECT_EQ(watch.errors[0].toStdString(),
            "Cannot open file \"" + File("nothere.txt") + "\". No such file or directory.");
  EXPECT_EQ(watch.captions.back(), TApplication::Title());
  EXPECT_EQ(Captions(), (std::vector<QString>{"0", "1"}));
  EXPECT_EQ(f.TabControl1->TabIndex(), 1);
  // The new sheet was made before the file was opened, so it stays, empty and stored, when the
  // reading fails. The folder is remembered only after a successful load, hence the old indir
  // below.
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), "");
  EXPECT_EQ(ReadBytes(Sheet(1)), "");
  EXPECT_EQ(Ini("indir"), "/kept");
}

TEST_F(LoadSave, LoadWhoseNewFailsReadsNothing) {
  WriteBytes(File("in.txt"), "text");
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  TForm1& f = Start();
  // The edit gives New something to store; with the sheet file made read-only next, that store
  // fails.
  f.Memo1->insertPlainText(QStringLiteral("+"));
  chmod(SheetPath(0).c_str(), 0444);
  Load(File("in.txt"));
  ASSERT_EQ(watch.errors.size(), 1u);
  EXPECT_EQ(watch.errors[0].toStdString(), "Cannot create file \"" + SheetPath(0) + "\". Permission denied.");
  // The failed store stops the whole load: no tab is added, the unsaved text stays in the editor,
  // and indir is not written.
  EXPECT_EQ(Captions(), std::vector<QString>{"0"});
  EXPECT_EQ(MemoText(), "+zero");
  EXPECT_EQ(Ini("indir"), "<missing>");
}

TEST_F(LoadSave, LoadOfAChosenFileWithoutExtensionReadsThatFile) {
  // A name without extension that names an existing file was chosen, not typed.
  WriteBytes(File("README"), "read me");
  // A decoy: if the extension were added here too, the editor would show "other".
  WriteBytes(File("README.txt"), "other");
  Start();
  Load(File("README"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_EQ(MemoText(), "read me");
  EXPECT_EQ(form->OpenDialog1.FileName.toStdString(), File("README"));
}

TEST_F(LoadSave, LoadOfATypedNameWithoutExtensionReadsTheTxtFile) {
  // No file is named plain "plan", so the name counts as typed and gets the extension, also in the
  // FileName checked below.
  WriteBytes(File("plan.txt"), "the plan");
  Start();
  Load(File("plan"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_EQ(MemoText(), "the plan");
  EXPECT_EQ(form->OpenDialog1.FileName.toStdString(), File("plan.txt"));
}

TEST_F(LoadSave, SaveOntoAnExistingFileReplacesItWithoutAQuestion) {
  // The old content is longer than the new, so a write that did not cut the file would leave a
  // visible tail.
  WriteBytes(File("out.txt"), "old content that is longer than the new");
  Settings("tabcount=1\r\ntabnum=0\r\n");
  WriteBytes(Sheet(0), "zero");
  TForm1& f = Start();
  f.Memo1->moveCursor(QTextCursor::End);
  f.Memo1->insertPlainText(QStringLiteral("\nedited"));
  const auto tabsBefore = Captions();
  Save(File("out.txt"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_TRUE(watch.messages.empty());
  EXPECT_EQ(ReadBytes(File("out.txt")), "zero\r\nedited");
  // The sheet's own store may still be under way when Save returns, so it is waited for before
  // that file is read. The chosen file needs no wait.
  WaitForSheetStores();
  EXPECT_EQ(ReadBytes(Sheet(0)), "zero\r\nedited");  // the edit was stored as the dialog opened
  EXPECT_EQ(Captions(), tabsBefore);
  EXPECT_EQ(MemoText(), "zero\r\nedited");
  EXPECT_EQ(Ini("outdir"), Files().string());
}

TEST_F(LoadSave, SaveOfATypedNameWithoutExtensionAddsTxt) {
  TForm1& f = Start();
  Save(File("plan"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_EQ(ReadBytes(File("plan.txt")), kHelpText);
  // The extension must replace the typed name, not lead to a second file beside it.
  EXPECT_FALSE(std::filesystem::exists(File("plan")));
  EXPECT_EQ(f.SaveDialog1.FileName.toStdString(), File("plan.txt"));
  EXPECT_EQ(Ini("outdir"), Files().string());
}

TEST_F(LoadSave, SaveCancelledChangesNothing) {
  Settings("outdir=/out\r\n");
  const std::string iniBefore = ReadBytes(IniPath());
  Start();
  Save(std::nullopt);
  ASSERT_EQ(watch.starts.size(), 1u);
  EXPECT_EQ(watch.starts[0].initialDir, "/out");
  EXPECT_EQ(ReadBytes(IniPath()), iniBefore);
  EXPECT_TRUE(std::filesystem::is_empty(Files()));
}

TEST_F(LoadSave, SaveThatCannotReplaceTheFileChangesNothing) {
  WriteBytes(File("locked.txt"), "locked");
  chmod(File("locked.txt").c_str(), 0444);
  Settings("outdir=/before\r\n");
  Start();
  Save(File("locked.txt"));
  ASSERT_EQ(watch.errors.size(), 1u);
  EXPECT_EQ(watch.errors[0].toStdString(), "Cannot create file \"" + File("locked.txt") + "\". Permission denied.");
  // A failed save must leave the old content whole and, below, the remembered folder as it was.
  EXPECT_EQ(ReadBytes(File("locked.txt")), "locked");
  EXPECT_EQ(Ini("outdir"), "/before");
}

TEST_F(LoadSave, SaveIntoAMissingFolderFails) {
  Start();
  Save(File("nofolder/x.txt"));
  ASSERT_EQ(watch.errors.size(), 1u);
  EXPECT_EQ(watch.errors[0].toStdString(),
            "Cannot create file \"" + File("nofolder/x.txt") + "\". No such file or directory.");
  // The key is not even created, because the folder is remembered only after the text was written.
  EXPECT_EQ(Ini("outdir"), "<missing>");
}

struct FolderCase {
  const char* name;
  std::string sub;     // the chosen file, below the private files folder
  // Empty stands for the private files folder itself.
  std::string folder;  // what indir / outdir hold, below the same folder
};

class FolderRule : public LoadSave, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(FolderRule, LoadAndSaveRememberTheFolderWithoutItsFinalSlash) {
  const FolderCase& c = GetParam();
  const std::string chosen = File(c.sub);
  WriteBytes(chosen, "x");
  Start();
  Load(chosen);
  // Save writes to the file just loaded, so both settings must end up with the same folder.
  Save(chosen);
  EXPECT_TRUE(watch.errors.empty());
  // Joining an empty name to a path would leave a slash at its end, which is what the rule
  // forbids, so this case takes the folder directly.
  const std::string folder = c.folder.empty() ? Files().string() : File(c.folder);
  EXPECT_EQ(Ini("indir"), folder);
  EXPECT_EQ(Ini("outdir"), folder);
}

INSTANTIATE_TEST_SUITE_P(LoadSave, FolderRule,
                         ::testing::Values(FolderCase{"InAFolder", "a/b/plan.txt", "a/b"},
                                           FolderCase{"OneDown", "plan.txt", ""},
                                           FolderCase{"Deep", "x/y/z/w.txt", "x/y/z"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The folder rule for a file directly in "/": the root stays "/". Load only
// reads, so an existing file there serves without writing into "/".
TEST_F(LoadSave, LoadOfAFileInTheRootRemembersTheRoot) {
  std::string inRoot;
  for (const auto& e : std::filesystem::directory_iterator("/")) {
    // Links and files of 1 MiB (1 << 20 bytes) or more are passed over, as is what this user
    // cannot read, so that the load is quick and cannot fail for lack of rights.
    if (e.is_regular_file() && !e.is_symlink() && e.file_size() < (1u << 20) &&
        access(e.path().c_str(), R_OK) == 0) {
      inRoot = e.path().string();
      break;
    }
  }
  // What lies in "/" depends on the machine, so finding nothing fit skips the test instead of
  // failing it.
  if (inRoot.empty()) GTEST_SKIP() << "no readable file directly in /";
  Start();
  Load(inRoot);
  ASSERT_TRUE(watch.errors.empty()) << watch.errors[0].toStdString();
  EXPECT_EQ(Ini("indir"), "/");
  // Cancelled, just to see that the stored "/" comes back as the starting folder and is not
  // shortened to nothing.
  Load(std::nullopt);
  EXPECT_EQ(watch.starts.back().initialDir, "/");
}

TEST_F(LoadSave, RememberedFoldersStartTheNextRunsAlsoInTheNextProgramRun) {
  WriteBytes(File("in/a.txt"), "a");
  std::filesystem::create_directories(Files() / "out");
  Start();
  Load(File("in/a.txt"));
  Save(File("out/b.txt"));
  Load(std::nullopt);
  Save(std::nullopt);
  ASSERT_EQ(watch.starts.size(), 4u);
  EXPECT_EQ(watch.starts[0].initialDir, "");
  // The load before it has already stored indir, yet the save dialog starts without a folder: the
  // two settings do not stand in for each other.
  EXPECT_EQ(watch.starts[1].initialDir, "");
  EXPECT_EQ(watch.starts[2].initialDir.toStdString(), File("in"));
  EXPECT_EQ(watch.starts[3].initialDir.toStdString(), File("out"));
  ASSERT_TRUE(AppTest::Close());
  // The first window is gone before the second start, so the folders seen next must come from the
  // settings file.
  form.reset();

  Start();  // the next run of the program
  Load(std::nullopt);
  Save(std::nullopt);
  ASSERT_EQ(watch.starts.size(), 6u);
  EXPECT_EQ(watch.starts[4].initialDir.toStdString(), File("in"));
  EXPECT_EQ(watch.starts[5].initialDir.toStdString(), File("out"));
  EXPECT_EQ(watch.starts[4].fileName, "");  // a dialog's last name lasts only for its run
}

TEST_F(LoadSave, InitialDirDropsOneFinalSlashUnlessItIsTheRoot) {
  // Pairs of stored value and expected folder. Just one slash is dropped, so "/a//" becomes "/a/",
  // while "/" and an empty value stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"/", "/"}, {"", ""}, {"/a//", "/a/"}};
  for (auto [stored, asked] : cases) {
    Settings(std::string("indir=") + stored + "\r\noutdir=" + stored + "\r\n");
    Start();
    Load(std::nullopt);
    Save(std::nullopt);
    // The list grows by two in each round, so the last two entries are this round's Load and Save.
    EXPECT_EQ(watch.starts[watch.starts.size() - 2].initialDir, asked) << stored;
    EXPECT_EQ(watch.starts.back().initialDir, asked) << stored;
  }
}

TEST_F(LoadSave, EachDialogKeepsItsLastNameAndFilterEntry) {
  WriteBytes(File("a.txt"), "a");
  Start();
  // One entry for each of the five dialogs below; only the first changes its filter, to the second
  // entry.
  watch.filterAnswers = {2, 0, 0, 0, 0};
  Load(File("a.txt"));   // open: All files
  Save(File("s"));       // save: typed, so s.txt
  Load(std::nullopt);    // cancelled: keeps the last confirmed run's name and entry
  Load(std::nullopt);
  Save(std::nullopt);
  ASSERT_EQ(watch.starts.size(), 5u);
  EXPECT_EQ(watch.starts[0].fileName, "");
  EXPECT_EQ(watch.starts[0].filterIndex, 1);
  // The open dialog has a name and entry 2 by now, but the save dialog still starts fresh: the two
  // share neither.
  EXPECT_EQ(watch.starts[1].fileName, "");
  EXPECT_EQ(watch.starts[1].filterIndex, 1);
  EXPECT_EQ(watch.starts[2].fileName.toStdString(), File("a.txt"));
  EXPECT_EQ(watch.starts[2].filterIndex, 2);
  // The cancelled run before this one changed nothing, so name and entry are still those of the
  // first load.
  EXPECT_EQ(watch.starts[3].fileName.toStdString(), File("a.txt"));
  EXPECT_EQ(watch.starts[3].filterIndex, 2);
  EXPECT_EQ(watch.starts[4].fileName.toStdString(), File("s.txt"));
  EXPECT_EQ(watch.starts[4].filterIndex, 1);
  for (const auto& s : watch.starts) {
    EXPECT_EQ(s.defaultExt, "txt");
    EXPECT_EQ(s.filter, "TXT-files (*.txt)|*.txt|All files (*.*)|*.*");
  }
}

struct RoundTripCase {
  const char* name;
  std::string text;  // the editor's text, CR LF breaks
};

class RoundTrip : public LoadSave, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, SavedAndLoadedAgainShowsTheSameText) {
  const RoundTripCase& c = GetParam();
  TForm1& f = Start();
  // The text is set in the first start's sheet, so it travels from the editor to a file and back
  // into sheet 1.
  f.Memo1->Lines.SetText(c.text);
  Save(File("round.txt"));
  EXPECT_EQ(ReadBytes(File("round.txt")), c.text);
  Load(File("round.txt"));
  EXPECT_TRUE(watch.errors.empty());
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_EQ(MemoText(), c.text);
  EXPECT_EQ(ReadBytes(Sheet(0)), c.text);  // New stored the shown sheet first
}

// Texts holding a zero byte need their length given, since a plain literal would end at the first
// zero. In Latin1 the literal is split because the B would otherwise be read as a further hex
// digit of the escape; its five bytes are A, E9, B, CR and LF.
INSTANTIATE_TEST_SUITE_P(
    LoadSave, RoundTrip,
    ::testing::Values(RoundTripCase{"Plain", "a note"}, RoundTripCase{"Lines", "one\r\ntwo\r\n\r\nthree"},
                      RoundTripCase{"TrailingBreak", "end\r\n"}, RoundTripCase{"Empty", ""},
                      RoundTripCase{"Utf8", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
                      RoundTripCase{"Latin1", std::string("A\xE9" "B\r\n", 5)},
                      RoundTripCase{"ZeroBytes", std::string("x\0y\0", 4)},
                      RoundTripCase{"Tabs", "\tindented\r\n\t\tmore"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadSave, WritingIndirOrOutdirFailsAfterTheTextWasLoadedOrSaved) {
  WriteBytes(File("in.txt"), "text");
  TForm1& f = Start();
  // A folder in the settings file's place: its atomic replace fails.
  std::filesystem::remove(IniPath());
  // With a folder in the way, storing the settings fails while sheets and chosen files can still
  // be written.
  std::filesystem::create_directories(IniPath());
  Load(File("in.txt"));
  ASSERT_EQ(watch.errors.size(), 1u);
  EXPECT_EQ(watch.errors[0], "Unable to write to control.ini.");
  EXPECT_EQ(MemoText(), "text");  // the text was loaded all the same
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  Save(File("out.txt"));
  // The second error comes from storing outdir; the check below shows that the text had reached
  // its file before that.
  ASSERT_EQ(watch.errors.size(), 2u);
  EXPECT_EQ(ReadBytes(File("out.txt")), "text");
  std::filesystem::remove_all(IniPath());
}

// The real dialogs behind the seam: Qt's file dialog, answered by finding it
// among the application's modal widgets.
class RealDialogs : public LoadSave {
 protected:
  // The real file dialogs; the boxes are only recorded, so no failure can hang a test.
  class RealFileDialogs : public DialogSeam {
   public:
    // Both kinds of box land here, so an empty list means that neither was shown.
    std::vector<QString> errors;
    void ErrorBox(const QString&, const QString& text) override { errors.push_back(text); }
    void MessageBox(const QString&, const QString& text) override { errors.push_back(text); }
  };
  void SetUp() override {
    LoadSave::SetUp();
    // Replaces the seam set by LoadSave::SetUp, so watch records nothing in these tests; look at
    // real.errors instead.
    TApplication::SetDialogs(&real);
  }
  RealFileDialogs real;
  // Runs `act` on the file dialog once it is up; gives up after five seconds.
  // The polls belong to the test: none outlives it.
  void OnDialog(std::function<void(QFileDialog&)> act) {
    tries_ = 0;
    // The action is copied into the poll, as it runs long after OnDialog has returned. It must
    // close the dialog with accept or reject, or the click that opened it would never return.
    poll_ = [this, act] {
      if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        act(*d);
        return;
      }
      // 500 tries 10 ms apart make the five seconds.
      if (++tries_ > 500) {
        ADD_FAILURE() << "no file dialog";
        // Some other modal window may be holding up the click; closing it lets the test go on to
        // its failure instead of hanging.
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
        return;
      }
      // The owner is the timer's context object: once it is destroyed, Qt drops the pending call,
      // which would otherwise reach into a dead fixture.
      QTimer::singleShot(10, &pollOwner_, [this] { poll_(); });
    };
    // Fires as soon as an event loop runs, in practice the dialog's own. So OnDialog must be
    // called before the click, which blocks until the dialog is closed.
    QTimer::singleShot(0, &pollOwner_, [this] { poll_(); });
  }

 private:
  QObject pollOwner_;
  std::function<void()> poll_;
  int tries_ = 0;
};

TEST_F(RealDialogs, StartInInitialDirAndKeepTheLastNameAndFilterEntry) {
  WriteBytes(File("in/a.txt"), "from a");
  WriteBytes(File("in/b.txt"), "from b");
  // Stored with a final slash, which must be gone both in the dialog's folder and in the indir
  // written back.
  Settings("indir=" + File("in") + "/\r\n");
  TForm1& f = Start();
  // The last parentheses hold the pattern Qt matches and are hidden from the user; the ones before
  // them belong to the visible label. That is why the selected filter is compared without the last
  // part.
  const QStringList filters = {QStringLiteral("TXT-files (*.txt) (*.txt)"), QStringLiteral("All files (*.*) (*)")};
  OnDialog([&](QFileDialog& d) {
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(d.fileMode(), QFileDialog::AnyFile);
    EXPECT_EQ(d.directory().absolutePath().toStdString(), File("in"));
    EXPECT_EQ(d.nameFilters(), filters);
    EXPECT_TRUE(d.testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(d.selectedNameFilter(), "TXT-files (*.txt)");  // as shown
    d.selectNameFilter(filters[1]);
    d.selectFile(QString::fromStdString(File("in/a.txt")));
    // QFileDialog declares accept() protected, but it is public in QDialog; going through the base
    // reference still runs the file dialog's own version.
    static_cast<QDialog&>(d).accept();  // as the dialog's own button does
  });
  f.Button3->click();
  EXPECT_TRUE(real.errors.empty());
  EXPECT_EQ(MemoText(), "from a");
  EXPECT_EQ(f.OpenDialog1.FileName.toStdString(), File("in/a.txt"));
  // FilterIndex counts from one, so filters[1] is entry 2.
  EXPECT_EQ(f.OpenDialog1.FilterIndex, 2);
  EXPECT_EQ(Ini("indir"), File("in"));

  OnDialog([&](QFileDialog& d) {
    EXPECT_EQ(d.selectedNameFilter(), "All files (*.*)");
    EXPECT_EQ(d.selectedFiles().value(0).toStdString(), File("in/a.txt"));
    d.reject();
  });
  f.Button3->click();
  // The two tabs are from the first load; the rejected dialog added none and, below, left name and
  // entry alone.
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 2);
  EXPECT_EQ(f.OpenDialog1.FileName.toStdString(), File("in/a.txt"));
  EXPECT_EQ(f.OpenDialog1.FilterIndex, 2);
}

TEST_F(RealDialogs, SaveAsksNoQuestionAndAddsTheExtensionToATypedName) {
  WriteBytes(File("out/exists.txt"), "old");
  TForm1& f = Start();
  f.Memo1->Lines.SetText("saved");
  OnDialog([&](QFileDialog& d) {
    EXPECT_EQ(d.acceptMode(), QFileDialog::AcceptSave);
    // Qt would otherwise ask before replacing exists.txt, and nobody is there to answer a second
    // box.
    EXPECT_TRUE(d.testOption(QFileDialog::DontConfirmOverwrite));
    d.selectFile(QString::fromStdString(File("out/exists.txt")));
    static_cast<QDialog&>(d).accept();  // as the dialog's own button does
  });
  f.Button4->click();
  EXPECT_TRUE(real.errors.empty());
  EXPECT_EQ(ReadBytes(File("out/exists.txt")), "saved");
  EXPECT_EQ(Ini("outdir"), File("out"));

  OnDialog([&](QFileDialog& d) {
    // The folder of the first save is used within the same run, without a restart.
    EXPECT_EQ(d.directory().absolutePath().toStdString(), File("out"));
    // A bare name is taken relative to the dialog's folder, so it ends as out/typed.txt once the
    // extension is added.
    d.selectFile(QStringLiteral("typed"));
    static_cast<QDialog&>(d).accept();  // as the dialog's own button does
  });
  f.Button4->click();
  EXPECT_EQ(ReadBytes(File("out/typed.txt")), "saved");
  EXPECT_EQ(f.SaveDialog1.FileName.toStdString(), File("out/typed.txt"));
}

}  // namespace
