// The session ends (a termination signal, the session manager's quit) while
// a dialog or box of a handler is open: the modal ends as Cancel or OK would,
// the handler finishes as on a cancel, and only then the window closes
// through its normal close; no store lands under another sheet's number.
// A close for the session's end that cannot store the shown sheet puts the
// text into a rescue file instead of showing a box.
#include <signal.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QTimer>
#include <csignal>

#include "app_test_support.h"
#include "termination.h"

namespace {

namespace fs = std::filesystem;

// How the end of the session reaches the program.
enum class Route { Sigterm, Sighup, Sigint, SessionQuit };

// Delivers the session's end as the program gets it, and lets the event loop
// that runs at that moment (a modal's own, in the real program) pass it on.
void EndTheSession(Route route) {
  if (route == Route::SessionQuit) {
    // What Qt's session management sends when the session manager says die.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    return;
  }
  const int signo = route == Route::Sigterm ? SIGTERM : route == Route::Sighup ? SIGHUP : SIGINT;
  ASSERT_EQ(raise(signo), 0);
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Scripted dialogs that end the session while the chosen kind of modal is open,
// and then give the scripted answer as the user would at that same moment.
class EndingDialogs : public ScriptedDialogs {
 public:
  enum class Kind { None, Open, Save, Font, Message, Error };
  Kind endDuring = Kind::None;
  Route route = Route::Sigterm;
  int modalsOpened = 0;

  void ErrorBox(const QString& caption, const QString& text) override {
    During(Kind::Error);
    ScriptedDialogs::ErrorBox(caption, text);
  }
  void MessageBox(const QString& caption, const QString& text) override {
    During(Kind::Message);
    ScriptedDialogs::MessageBox(caption, text);
  }
  bool ExecuteOpen(TOpenDialog& d) override {
    During(Kind::Open);
    return ScriptedDialogs::ExecuteOpen(d);
  }
  bool ExecuteSave(TSaveDialog& d) override {
    During(Kind::Save);
    return ScriptedDialogs::ExecuteSave(d);
  }
  bool ExecuteFont(TFontDialog& d) override {
    During(Kind::Font);
    return ScriptedDialogs::ExecuteFont(d);
  }

 private:
  void During(Kind kind) {
    ++modalsOpened;
    if (kind != endDuring) return;
    endDuring = Kind::None;  // once
    EndTheSession(route);
  }
};
using Kind = EndingDialogs::Kind;

class SessionEnd : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TApplication::SetDialogs(&ending);
    // Rescue files of an earlier test would be taken for this one's.
    for (const fs::path& old : RescueFiles(PrivateHome::Root() / "home")) fs::remove(old);
    OnTerminationSignal([this] {
      if (form) form->EndSession();
    });
  }
  void TearDown() override {
    // Nothing of this binary's later tests may meet these handlers.
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) std::signal(signo, SIG_DFL);
    AppTest::TearDown();
  }
  // Starts with Keep on, the given sheets and the shown one, typed text in it.
  TForm1& StartTyped(int count, int shown, const std::string& typed) {
    Settings("tabcount=" + std::to_string(count) + "\r\ntabnum=" + std::to_string(shown) + "\r\nindir=/in\r\noutdir=/out\r\n");
    for (int n = 0; n < count; ++n) WriteBytes(Sheet(n), "sheet " + std::to_string(n));
    TForm1& f = Start();
    Show();
    f.Memo1->selectAll();
    f.Memo1->insertPlainText(QString::fromStdString(typed));
    return f;
  }
  // Lets the event loop run until the window has closed, as the real one would.
  bool WindowClosesSoon() {
    for (int i = 0; i < 100 && form->isVisible(); ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return !form->isVisible();
  }
  static std::vector<fs::path> RescueFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind("rescue-", 0) == 0) found.push_back(e.path());
    return found;
  }

  EndingDialogs ending;
};

// ---- each kind of modal, each route of the session's end ----

TEST_F(SessionEnd, DuringTheOpenDialogLoadEndsAsCancelledThenTheWindowCloses) {
  WriteBytes(Files() / "picked.txt", "picked");
  TForm1& f = StartTyped(1, 0, "typed");
  ending.endDuring = Kind::Open;
  ending.route = Route::Sigterm;
  ending.fileAnswers.push_back(QString::fromStdString((Files() / "picked.txt").string()));  // picked as it ended
  f.Button3->click();
  EXPECT_TRUE(form->isVisible());  // not inside the handler
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 1);
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(ReadBytes(Sheet(0)), "typed");
  EXPECT_FALSE(fs::exists(Sheet(1)));
  EXPECT_EQ(Ini("indir"), "/in");
  EXPECT_EQ(Ini("tabcount"), "1");
  EXPECT_EQ(f.OpenDialog1.FileName, "");  // a cancelled run chose nothing
  EXPECT_TRUE(ending.errors.empty());
}

TEST_F(SessionEnd, DuringTheSaveDialogNothingIsSavedThenTheWindowCloses) {
  TForm1& f = StartTyped(2, 1, "typed into 1");
  ending.endDuring = Kind::Save;
  ending.route = Route::Sighup;
  ending.fileAnswers.push_back(QString::fromStdString((Files() / "out.txt").string()));
  f.Button4->click();
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_FALSE(fs::exists(Files() / "out.txt"));
  EXPECT_EQ(Ini("outdir"), "/out");
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0");
  EXPECT_EQ(ReadBytes(Sheet(1)), "typed into 1");
  EXPECT_EQ(Ini("tabnum"), "1");
}

TEST_F(SessionEnd, DuringTheFontDialogTheEditorFontStaysThenTheWindowCloses) {
  TForm1& f = StartTyped(1, 0, "typed");
  ending.endDuring = Kind::Font;
  ending.route = Route::SessionQuit;
  ending.fontAnswers.push_back([](TFontDialog& d) {
    d.Font.SetName(QStringLiteral("courier"));
    d.Font.SetSize(20);
  });
  f.Button6->click();
  EXPECT_EQ(f.Memo1->Font.Name(), "arial");
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(Ini("fontname"), "arial");
  EXPECT_EQ(Ini("fontsize"), "7");
  EXPECT_EQ(ReadBytes(Sheet(0)), "typed");
}

// Close renumbers the sheet files; its message box comes up in the middle.
// The close of the window waits for Close to finish, so the shown sheet is
// stored under the number it has after the renumbering.
TEST_F(SessionEnd, DuringCloseMessageTheRenumberingFinishesBeforeAnyStore) {
  TForm1& f = StartTyped(4, 1, "typed into 1, closed unsaved");
  fs::remove(Sheet(3));  // its move fails: the message box
  ending.endDuring = Kind::Message;
  ending.route = Route::Sigint;
  f.Button2->click();
  ASSERT_EQ(ending.messages.size(), 1u);
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 3);
  EXPECT_EQ(form->CurrentSheet, 1);
  EXPECT_FALSE(form->ClosingSheet);
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0");
  EXPECT_EQ(ReadBytes(Sheet(1)), "sheet 2");  // moved down, shown, stored as shown
  EXPECT_FALSE(fs::exists(Sheet(2)));
  EXPECT_EQ(Ini("tabcount"), "3");
  EXPECT_EQ(Ini("tabnum"), "1");
}

// Once the session ends, the boxes a handler would show later end at once:
// nothing waits for a user who is gone.
TEST_F(SessionEnd, LaterBoxesOfTheSameHandlerDoNotOpen) {
  TForm1& f = StartTyped(4, 1, "typed");
  fs::remove(Sheet(2));  // the first move fails, and the final load
  fs::remove(Sheet(3));  // the second move fails
  ending.endDuring = Kind::Message;
  f.Button2->click();
  EXPECT_EQ(ending.modalsOpened, 1);
  EXPECT_EQ(ending.messages.size(), 1u);
  EXPECT_TRUE(ending.errors.empty());
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(Ini("tabcount"), "3");
  // After the session's end boxes show again (a program that goes on running).
  ending.endDuring = Kind::None;
  TApplication::MessageBox(QStringLiteral("shown"));
  EXPECT_EQ(ending.messages.size(), 2u);
}

// A user's close whose store fails shows the error box; the session ends
// while it is up: the close is repeated for the session's end, which puts the
// text into a rescue file, says nothing more and ends.
TEST_F(SessionEnd, DuringTheErrorBoxOfAFailedCloseTheTextIsRescued) {
  TForm1& f = StartTyped(1, 0, "typed, not storable");
  ASSERT_EQ(chmod(SheetPath(0).c_str(), 0444), 0);
  ending.endDuring = Kind::Error;
  ending.route = Route::SessionQuit;
  EXPECT_FALSE(Close());  // the user's close: the box, the window stays
  ASSERT_EQ(ending.errors.size(), 1u);
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(ending.errors.size(), 1u);
  EXPECT_EQ(ReadBytes(Sheet(0)), "sheet 0");
  const auto rescued = RescueFiles(TempFolder());
  ASSERT_EQ(rescued.size(), 1u);
  EXPECT_EQ(ReadBytes(rescued[0]), "typed, not storable");
  EXPECT_EQ(Ini("tabcount"), "1");
  (void)f;
}

// The real file dialog of Qt, not a script: the session's end rejects it.
TEST_F(SessionEnd, TheRealOpenDialogIsRejected) {
  class RealFileDialogs : public DialogSeam {
    void ErrorBox(const QString&, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
  } real;
  TApplication::SetDialogs(&real);
  TForm1& f = StartTyped(1, 0, "typed");
  bool dialogSeen = false;
  int tries = 0;
  QObject pollOwner;  // no poll outlives the test
  std::function<void()> poll = [&] {
    if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr) {
      dialogSeen = true;
      raise(SIGTERM);
      return;
    }
    if (++tries > 500) {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
      return;
    }
    QTimer::singleShot(10, &pollOwner, poll);
  };
  QTimer::singleShot(0, &pollOwner, poll);
  f.Button3->click();
  EXPECT_TRUE(dialogSeen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  ASSERT_TRUE(WindowClosesSoon());
  EXPECT_EQ(f.TabControl1->Tabs.Count(), 1);
  EXPECT_EQ(ReadBytes(Sheet(0)), "typed");
}

// ---- the rescue file ----

struct RescueCase {
  const char* name;
  bool sessionEnds;                         // else the user closes
  std::function<void()> breakStore;         // makes the store of sheet 0 fail
  std::function<fs::path()> rescueFolder;   // where the rescue file goes; empty path: none
};

void PrintTo(const RescueCase& c, std::ostream* os) { *os << c.name; }

class Rescue : public SessionEnd, public ::testing::WithParamInterface<RescueCase> {};

TEST_P(Rescue, GoesToTheNotesFolderElseHomeOnlyWhenTheSessionEnds) {
  const RescueCase& c = GetParam();
  TForm1& f = StartTyped(1, 0, "line one\r\nline two");
  const std::string notes = TempFolder();
  c.breakStore();
  const auto before = ReadBytes(IniPath());
  if (c.sessionEnds) {
    f.EndSession();
    ASSERT_TRUE(WindowClosesSoon());
    EXPECT_TRUE(ending.errors.empty());
    EXPECT_EQ(Ini("tabcount"), "1");  // the close went on
  } else {
    EXPECT_FALSE(Close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ending.errors.size(), 1u);
    EXPECT_EQ(ReadBytes(IniPath()), before);
  }
  const fs::path folder = c.rescueFolder();
  for (const fs::path& other : {fs::path(PrivateHome::Root() / "home"), fs::path(notes)}) {
    if (other != folder && fs::is_directory(other)) {
      EXPECT_TRUE(RescueFiles(other).empty()) << other;
    }
  }
  if (folder.empty()) return;
  const auto rescued = RescueFiles(folder);
  ASSERT_EQ(rescued.size(), 1u) << folder;
  EXPECT_EQ(ReadBytes(rescued[0]), "line one\r\nline two");
  struct stat st {};
  ASSERT_EQ(stat(rescued[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

const auto kReadOnlySheet = [] { ASSERT_EQ(chmod(SheetPath(0).c_str(), 0444), 0); };
// The notes folder gone, a file in its place: nothing can be written there.
const auto kNotesFolderBroken = [] {
  const fs::path notes = PrivateHome::Root() / "state" / "pindoble";
  fs::remove_all(notes);
  WriteBytes(notes, "not a folder");
};

INSTANTIATE_TEST_SUITE_P(
    SessionEnd, Rescue,
    ::testing::Values(
        RescueCase{"InTheNotesFolder", true, kReadOnlySheet, [] { return fs::path(TempFolder()); }},
        RescueCase{"InHomeWhenTheNotesFolderIsBroken", true, kNotesFolderBroken,
                   [] { return PrivateHome::Root() / "home"; }},
        RescueCase{"NoneWhenTheUserCloses", false, kReadOnlySheet, [] { return fs::path(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
