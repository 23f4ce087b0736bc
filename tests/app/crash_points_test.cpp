// Each operation that writes the notes, killed right after each of its
// file-system calls in turn (a preloaded library counts them on all threads,
// file_call_counter.c), leaves every sheet with its old text or its new one,
// none missing, no temporary file behind, and the next start shows every
// sheet. The calls of each complete run are checked against the order a
// power cut needs: a file is flushed before it is renamed into place, the
// folders of a rename are flushed after it, a trash entry is on the disk
// before its file moves into the trash, and a new folder's parent is
// flushed before anything moves into it.
//
// The same binary is the operation's program: run with --op NAME it starts
// the window on the prepared folders, arms the counter, runs the operation
// and reports "done".
#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TApplication.h"
#include "TIniFile.h"
#include "accessibility.h"
#include "pindoble_d2_main.h"
#include "private_home.h"
#include "sheet_files.h"
#include "sheet_paths.h"
#include "sheet_stores.h"
#include "sheet_history.h"
#include "temporary_files.h"
#include "test_files.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kInitialSettings = "[pindoble]\r\nkeep=1\r\ntabcount=3\r\ntabnum=1\r\n";
const std::string kTyped = "one new";

fs::path Root() { return fs::path(getenv("HOME")).parent_path(); }
fs::path UserFiles() { return Root() / "home" / "files"; }
fs::path TrashFiles() { return Root() / "data" / "Trash" / "files"; }
fs::path TrashInfo() { return Root() / "data" / "Trash" / "info"; }

// ---- the operations, run in the child ----

// Answers the file dialogs with the prepared file; any box is an error.
class ChildDialogs : public DialogSeam {
 public:
  void ErrorBox(const QString&, const QString& text) override { Fail(text); }
  void MessageBox(const QString&, const QString& text) override { Fail(text); }
  bool ExecuteOpen(TOpenDialog& d) override { return Answer(d, "in.txt"); }
  bool ExecuteSave(TSaveDialog& d) override { return Answer(d, "out.txt"); }

 private:
  static void Fail(const QString& text) {
    std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    std::fflush(stderr);
    _exit(3);
  }
  static bool Answer(TFileDialog& d, const char* name) {
    d.FileName = QString::fromStdString((UserFiles() / name).string());
    return true;
  }
};

void Type(TForm1& form, const std::string& text) {
  QTextCursor cursor(form.Memo1->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(QString::fromStdString(text));
}

void SwitchTo(TForm1& form, int sheet) {
  form.TabControl1->SetTabIndex(sheet);  // the user's selection
  form.TabControl1Change(form.TabControl1);
}

struct Operation {
  std::string name;
  std::function<void(TForm1&)> before;  // not counted
  std::function<void(TForm1&)> run;     // counted
  // Texts each sheet may hold afterwards; every set must be met by some sheet
  // file or trashed file unless it allows "" (a sheet that may not exist yet).
  std::vector<std::set<std::string>> sheets;
  bool nothingWritten = false;  // a run that must make no call at all
  std::string savedBefore;      // out.txt's text before, for Save
  bool countsTheStart = false;  // the start itself is the operation
  std::function<void()> layout = [] {};  // changes to the prepared sheets
};

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> table = {
      {"autosave", [](TForm1& f) { Type(f, kTyped); },
       [](TForm1& f) {
         f.AutosaveShownSheet();
         WaitForSheetStores();
       },
       {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, ""},
      {"switch", [](TForm1& f) { Type(f, kTyped); }, [](TForm1& f) { SwitchTo(f, 2); },
       {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, ""},
      {"switch unchanged", [](TForm1&) {}, [](TForm1& f) { SwitchTo(f, 2); },
       {{"zero old"}, {"one old"}, {"two old"}}, true, ""},
      {"new", [](TForm1& f) { Type(f, kTyped); }, [](TForm1& f) { f.Button1Click(f.Button1); },
       {{"zero old"}, {"one old", kTyped}, {"two old"}, {""}}, false, ""},
      {"close", [](TForm1& f) { Type(f, kTyped); }, [](TForm1& f) { f.Button2Click(f.Button2); },
       {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, ""},
      {"exit", [](TForm1& f) { Type(f, kTyped); }, [](TForm1& f) { f.close(); },
       {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, ""},
      {"keep-off exit",
       [](TForm1& f) {
         f.Panel4Click(f.Panel4);
         Type(f, kTyped);
       },
       [](TForm1& f) { f.close(); }, {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, ""},
      {"reopen", [](TForm1& f) { f.Button2Click(f.Button2); }, [](TForm1& f) { f.ReopenClosedSheet(&f); },
       {{"zero old"}, {"one old"}, {"two old"}}, false, ""},
      {"load", [](TForm1&) {}, [](TForm1& f) { f.Button3Click(f.Button3); },
       {{"zero old"}, {"one old"}, {"two old"}, {"", "loaded text"}}, false, ""},
      {"save", [](TForm1& f) { Type(f, kTyped); }, [](TForm1& f) { f.Button4Click(f.Button4); },
       {{"zero old"}, {"one old", kTyped}, {"two old"}}, false, "saved before"},
      // A Close cut short left a gap in the numbers: the start closes it.
      {"start over a gap", [](TForm1&) {}, [](TForm1&) {}, {{"zero old"}, {"two old"}, {"three old"}}, false, "",
       true,
       [] {
         fs::remove(SheetPath(1));
         WriteBytes(SheetPath(3), "three old");
       }},
  };
  return table;
}

const Operation* Find(const std::string& name) {
  for (const Operation& op : Operations())
    if (op.name == name) return &op;
  return nullptr;
}

int RunOperation(const std::string& name, int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallAccessibility();
  ChildDialogs dialogs;
  TApplication::SetDialogs(&dialogs);
  const Operation* op = Find(name);
  if (op == nullptr) return 2;
  // Without the counter preloaded (to watch one operation under strace, say)
  // the operation runs uncounted.
  auto arm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "pindoble_file_calls_arm"));
  auto disarm = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "pindoble_file_calls_disarm"));
  auto count = reinterpret_cast<long (*)()>(dlsym(RTLD_DEFAULT, "pindoble_file_calls_count"));
  if (!arm || !disarm || !count) {
    arm = disarm = [] {};
    count = [] { return -1L; };
  }
  if (op->countsTheStart) arm();
  auto* form = new TForm1;  // never destroyed: the exit skips every destructor
  form->show();
  QApplication::processEvents();
  try {
    op->before(*form);
    QApplication::processEvents();
    if (!op->countsTheStart) arm();
    op->run(*form);
    WaitForSheetStores();
    QApplication::processEvents();
    WaitForSheetStores();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "failed: %s\n", e.what());
    _exit(5);
  }
  disarm();
  std::printf("done %ld\n", count());
  std::fflush(stdout);
  _exit(0);
}

// ---- the harness ----

struct ChildRun {
  bool killed = false;
  bool done = false;
  std::string output;
};

ChildRun RunChild(const std::string& op, long killAt, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string("LD_PRELOAD=") + PINDOBLE_FILE_CALL_COUNTER);
  env.push_back("PINDOBLE_CALLS_WATCHED=" + (Root() / "state").string() + ":" + (Root() / "config").string() + ":" +
                (Root() / "data").string() + ":" + UserFiles().string());
  env.push_back("PINDOBLE_CALLS_KILL_AT=" + std::to_string(killAt));
  env.push_back("PINDOBLE_CALLS_LOG=" + log.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string flag = "--op";
  std::string name = op;
  char* argv[] = {self.data(), flag.data(), name.data(), nullptr};

  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  ChildRun run;
  run.output = ReadAllFrom(out[0]);
  if (spawned != 0) return run;
  int status = 0;
  waitpid(pid, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  run.done = WIFEXITED(status) && WEXITSTATUS(status) == 0 && run.output.starts_with("done");
  if (!run.killed && !run.done) run.output += " (exit status " + std::to_string(status) + ")";
  return run;
}

void Prepare(const Operation& op) {
  for (const char* sub : {"state", "config", "data"}) {
    fs::remove_all(Root() / sub);
    fs::create_directories(Root() / sub);
  }
  fs::remove_all(UserFiles());
  fs::create_directories(UserFiles());
  WriteBytes(fs::path(SettingsFolder()) / "control.ini", kInitialSettings);
  WriteBytes(SheetPath(0), "zero old");
  WriteBytes(SheetPath(1), "one old");
  WriteBytes(SheetPath(2), "two old");
  WriteBytes(UserFiles() / "in.txt", "loaded text");
  if (!op.savedBefore.empty()) WriteBytes(UserFiles() / "out.txt", op.savedBefore);
  op.layout();
}

std::vector<std::string> TemporaryFilesIn(const fs::path& folder) {
  std::vector<std::string> found;
  if (!fs::exists(folder)) return found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (IsTemporarySiblingName(e.path().filename().string())) found.push_back(e.path().string());
  return found;
}

// What the folders hold after a run: checked as the next start finds them.
void CheckFolders(const Operation& op, const std::string& finalSettings, const std::string& where) {
  SCOPED_TRACE(where);
  // What the next start does first (it holds the notes lock then).
  RemoveStaleTemporaryFiles(NotesFolderLocation());
  RemoveStaleHistoryFiles(NotesFolderLocation());
  RemoveStaleTemporaryFiles(SettingsFolder());
  // The program's own folders; a Save cut short may leave its hidden
  // temporary file beside the user's file, which no start looks for.
  for (const fs::path& folder : {Root() / "state", Root() / "config", Root() / "data"})
    EXPECT_EQ(TemporaryFilesIn(folder), std::vector<std::string>{}) << "a temporary file was left";

  const std::string settings = ReadBytes(fs::path(SettingsFolder()) / "control.ini");
  EXPECT_TRUE(settings == kInitialSettings || settings == finalSettings) << "settings torn: " << settings;

  // The next start: every sheet file gets a tab.
  std::multiset<std::string> found;
  {
    TForm1 form;
    const int tabs = form.TabControl1->Tabs.Count();
    for (const std::int32_t n : NumberedSheetFiles()) EXPECT_LT(n, tabs) << "sheet file " << n << " has no tab";
    for (int n = 0; n < tabs; ++n)
      if (fs::exists(SheetPath(n))) found.insert(ReadBytes(SheetPath(n)));
  }
  // The trash: every file with a whole entry a file manager restores it by.
  const std::regex entry("\\[Trash Info\\]\nPath=/[^\n]+\\.pnb\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n");
  if (fs::exists(TrashFiles())) {
    for (const auto& e : fs::directory_iterator(TrashFiles())) {
      const std::string name = e.path().filename().string();
      const fs::path info = TrashInfo() / (name + ".trashinfo");
      EXPECT_TRUE(fs::exists(info) && std::regex_match(ReadBytes(info), entry))
          << "trash file " << name << " without a whole entry";
      found.insert(ReadBytes(e.path()));
    }
  }
  EXPECT_FALSE(fs::exists(NotesFolderLocation() + "closed"));

  std::set<std::string> allowed;
  for (const auto& texts : op.sheets) allowed.insert(texts.begin(), texts.end());
  for (const std::string& text : found) EXPECT_TRUE(allowed.count(text)) << "a sheet holds \"" << text << "\"";
  for (const auto& texts : op.sheets) {
    if (texts.count("")) continue;
    bool met = false;
    for (const std::string& t : texts) met = met || found.count(t);
    EXPECT_TRUE(met) << "a sheet is missing: \"" << *texts.begin() << "\"";
  }
  if (!op.savedBefore.empty()) {
    const std::string saved = ReadBytes(UserFiles() / "out.txt");
    EXPECT_TRUE(saved == op.savedBefore || saved == kTyped) << "saved file holds \"" << saved << "\"";
  }
}

std::string Parent(const std::string& path) { return path.substr(0, path.rfind('/')); }

// The rules a power cut needs, checked on the calls of a complete run in order.
std::vector<std::string> OrderViolations(const std::vector<std::vector<std::string>>& calls) {
  std::vector<std::string> wrong;
  std::set<std::string> dirtyFiles;    // written since their last flush
  std::set<std::string> dirtyFolders;  // entries changed since their last flush
  std::set<std::string> madeParents;   // parents of new folders, not yet flushed
  std::set<std::string> movedFolders;  // folders a rename changed
  const std::string trashFiles = TrashFiles().string() + "/";
  for (const auto& c : calls) {
    if (c.size() < 4 || c[2] != "ok") continue;
    const std::string& call = c[1];
    const std::string& path = c[3];
    const std::string line = c[0] + " " + call + " " + path;
    if (call == "create") {
      dirtyFiles.insert(path);
      dirtyFolders.insert(Parent(path));
    } else if (call == "open-write" || call == "write" || call == "pwrite" || call == "pwrite64" ||
               call == "ftruncate" || call == "ftruncate64") {
      dirtyFiles.insert(path);
    } else if (call == "fsync" || call == "fdatasync") {
      dirtyFiles.erase(path);
      if (call == "fsync") {
        dirtyFolders.erase(path);
        madeParents.erase(path);
      }
    } else if (call == "syncfs") {
      dirtyFiles.clear();
      dirtyFolders.clear();
      madeParents.clear();
    } else if (call == "mkdir") {
      dirtyFolders.insert(Parent(path));
      madeParents.insert(Parent(path));
    } else if (call == "unlink") {
      bool unflushedMove = false;
      for (const std::string& f : movedFolders) unflushedMove = unflushedMove || dirtyFolders.count(f);
      if (path.ends_with(".trashinfo") && unflushedMove)
        wrong.push_back(line + ": a trash entry removed before the move was flushed");
      dirtyFolders.insert(Parent(path));
      dirtyFiles.erase(path);
    } else if ((call == "rename" || call == "link") && c.size() >= 5) {
      const std::string& to = c[4];
      if (dirtyFiles.count(path)) wrong.push_back(line + ": renamed before its data was flushed");
      if (!madeParents.empty()) wrong.push_back(line + ": a new folder's parent was not flushed before");
      if (to.starts_with(trashFiles)) {
        const std::string info = TrashInfo().string() + "/" + to.substr(trashFiles.size()) + ".trashinfo";
        if (dirtyFiles.count(info) || dirtyFolders.count(TrashInfo().string()))
          wrong.push_back(line + ": moved into the trash before its entry was on the disk");
      }
      dirtyFolders.insert(Parent(to));
      movedFolders.insert(Parent(to));
      if (call == "rename") {
        dirtyFolders.insert(Parent(path));
        movedFolders.insert(Parent(path));
      }
    }
  }
  for (const std::string& f : movedFolders)
    if (dirtyFolders.count(f)) wrong.push_back("never flushed after a rename: " + f);
  for (const std::string& f : madeParents) wrong.push_back("never flushed after a new folder in it: " + f);
  return wrong;
}

std::vector<std::vector<std::string>> ReadCalls(const fs::path& log) {
  std::vector<std::vector<std::string>> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> c;
    for (std::string w; words >> w;) c.push_back(w);
    calls.push_back(c);
  }
  return calls;
}

class CrashPoints : public ::testing::TestWithParam<std::string> {};

TEST_P(CrashPoints, EverySheetOldOrNewAfterAKillAtEachCall) {
  const Operation& op = *Find(GetParam());
  const fs::path log = Root() / "tmp" / "calls.log";

  // The complete run: its calls in order, and the settings it leaves.
  Prepare(op);
  fs::remove(log);
  const ChildRun complete = RunChild(op.name, 0, log);
  ASSERT_TRUE(complete.done) << complete.output;
  const auto calls = ReadCalls(log);
  const std::string finalSettings = ReadBytes(fs::path(SettingsFolder()) / "control.ini");
  std::string listing;
  for (const auto& c : calls) {
    for (const std::string& w : c) listing += w + " ";
    listing += "\n";
  }
  EXPECT_EQ(OrderViolations(calls), std::vector<std::string>{}) << listing;
  if (op.nothingWritten) {
    EXPECT_EQ(calls.size(), 0u) << listing;
  }
  CheckFolders(op, finalSettings, "complete run");
  int renamesOfSettings = 0;
  for (const auto& c : calls)
    if (c.size() >= 5 && c[1] == "rename" && c[4].ends_with("/control.ini")) ++renamesOfSettings;
  EXPECT_LE(renamesOfSettings, 1) << "the settings file is written more than once";

  // Killed after each call in turn, until a run gets through.
  for (long n = 1; n <= static_cast<long>(calls.size()) + 1 && !HasFatalFailure(); ++n) {
    Prepare(op);
    const ChildRun run = RunChild(op.name, n, Root() / "tmp" / "ignored.log");
    if (run.done) break;
    ASSERT_TRUE(run.killed) << "call " << n << ": " << run.output;
    CheckFolders(op, finalSettings, "killed after call " + std::to_string(n) + " of\n" + listing);
  }
}

// The order check itself, on call sequences a power cut could undo halfway.
TEST(CallOrder, FindsEveryStepAPowerCutCouldUndo) {
  const std::string notes = (Root() / "state/pindoble").string();
  const std::string files = TrashFiles().string();
  const std::string info = TrashInfo().string();
  const std::string trash = (Root() / "data/Trash").string();
  struct Case {
    const char* name;
    std::vector<std::string> calls;
    std::vector<std::string> wrong;  // the start of each violation's text
  };
  const std::vector<Case> cases = {
      {"a trash move done right",
       {"mkdir ok " + trash, "fsync ok " + Parent(trash), "create ok " + info + "/1.pnb.trashinfo",
        "write ok " + info + "/1.pnb.trashinfo", "fdatasync ok " + info + "/1.pnb.trashinfo", "fsync ok " + info,
        "rename ok " + notes + "/1.pnb " + files + "/1.pnb", "fsync ok " + files, "fsync ok " + notes},
       {}},
      {"entries flushed only after the moves",
       {"create ok " + info + "/1.pnb.trashinfo", "write ok " + info + "/1.pnb.trashinfo",
        "rename ok " + notes + "/1.pnb " + files + "/1.pnb", "syncfs ok " + files},
       {"3 rename"}},
      {"the entry's folder flushed after the move",
       {"create ok " + info + "/1.pnb.trashinfo", "fdatasync ok " + info + "/1.pnb.trashinfo",
        "rename ok " + notes + "/1.pnb " + files + "/1.pnb", "fsync ok " + files, "fsync ok " + info,
        "fsync ok " + notes},
       {"3 rename"}},
      {"a new folder whose parent is never flushed",
       {"mkdir ok " + trash, "rename ok " + notes + "/1.pnb " + files + "/1.pnb", "fsync ok " + files,
        "fsync ok " + notes},
       {"2 rename", "never flushed after a new folder"}},
      {"a reopen that removes the entry before the move is durable",
       {"rename ok " + files + "/1.pnb " + notes + "/2.pnb", "unlink ok " + info + "/1.pnb.trashinfo"},
       {"2 unlink", "never flushed after a rename", "never flushed after a rename"}},
      {"a file renamed into place before its data is flushed",
       {"create ok " + notes + "/.1.pnb.x.tmp", "write ok " + notes + "/.1.pnb.x.tmp",
        "rename ok " + notes + "/.1.pnb.x.tmp " + notes + "/1.pnb", "fsync ok " + notes},
       {"3 rename"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<std::string>> calls;
    int n = 0;
    for (const std::string& line : c.calls) {
      std::istringstream words(std::to_string(++n) + " " + line);
      std::vector<std::string> call;
      for (std::string w; words >> w;) call.push_back(w);
      calls.push_back(call);
    }
    const std::vector<std::string> wrong = OrderViolations(calls);
    ASSERT_EQ(wrong.size(), c.wrong.size()) << ::testing::PrintToString(wrong);
    for (std::size_t i = 0; i < wrong.size(); ++i) EXPECT_TRUE(wrong[i].starts_with(c.wrong[i])) << wrong[i];
  }
}

std::vector<std::string> OperationNames() {
  std::vector<std::string> names;
  for (const Operation& op : Operations()) names.push_back(op.name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Operations, CrashPoints, ::testing::ValuesIn(OperationNames()), [](const auto& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == ' ' || c == '-') c = '_';
  return name;
});

// Every box is a failure of the check, not a question to answer.
class QuietDialogs : public DialogSeam {
 public:
  void ErrorBox(const QString&, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
  void MessageBox(const QString&, const QString& text) override { ADD_FAILURE() << text.toStdString(); }
};

}  // namespace

int main(int argc, char** argv) {
  // By hand, with HOME and the XDG folders pointed at a private folder:
  // --prepare NAME lays out the folders an operation starts from, --op NAME runs it.
  if (argc >= 3 && std::string(argv[1]) == "--op") return RunOperation(argv[2], argc, argv);
  if (argc >= 3 && std::string(argv[1]) == "--prepare") {
    const Operation* op = Find(argv[2]);
    if (op == nullptr) return 2;
    Prepare(*op);
    return 0;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallAccessibility();
  QuietDialogs dialogs;
  TApplication::SetDialogs(&dialogs);
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new PrivateHome);
  return RUN_ALL_TESTS();
}
