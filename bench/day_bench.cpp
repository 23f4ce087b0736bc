// A working day in fast motion: the main window, built for real, is driven
// through thousands of edits with their autosaves, a thousand switches among
// twenty sheets, New and Close, font changes, and a 10 MB sheet loaded,
// shown and left, several rounds over. After each phase it prints the
// resident memory (VmRSS) of the process; at the end, how far the last figure
// is from the first phase (twenty sheets made) and from the first round's
// end, where the program should have settled.
// Prints figures only; it never fails on them.
//
//   day_bench [rounds, default 3]
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (an
// X server: QT_QPA_PLATFORM=xcb with DISPLAY set). Everything it writes stays
// in a private temporary folder, removed at the end.
#include <stdlib.h>

#include <QApplication>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "TApplication.h"
#include "TDialogs.h"
#include "TTabControl.h"
#include "pindoble_d2_main.h"
#include "sheet_stores.h"

namespace {

namespace fs = std::filesystem;

long StatusKib(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(key) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}
long RssKib() { return StatusKib("VmRSS"); }

// Answers Load's file dialog with the big file and the font dialog with the
// next of a few faces; counts the boxes that should not come.
class Answers : public DialogSeam {
 public:
  QString loadName;
  int boxes = 0;
  int fontTurn = 0;
  void ErrorBox(const QString&, const QString& text) override {
    ++boxes;
    std::fprintf(stderr, "error box: %s\n", qPrintable(text));
  }
  void MessageBox(const QString&, const QString& text) override {
    ++boxes;
    std::fprintf(stderr, "message box: %s\n", qPrintable(text));
  }
  bool ExecuteOpen(TOpenDialog& d) override {
    d.FileName = loadName;
    return true;
  }
  bool ExecuteSave(TSaveDialog&) override { return false; }
  bool ExecuteFont(TFontDialog& d) override {
    static const char* const faces[] = {"DejaVu Sans", "Liberation Mono", "Liberation Serif", "DejaVu Sans Mono"};
    const int turn = fontTurn++;
    d.Font.SetName(QString::fromLatin1(faces[turn % 4]));
    d.Font.SetSize(8 + turn % 7);
    return true;
  }
};

class Day {
 public:
  explicit Day(fs::path folder) : folder_(std::move(folder)) {}

  void Run(int rounds) {
    TApplication::SetDialogs(&answers_);
    answers_.loadName = QString::fromStdString(BigFile().string());
    form_ = std::make_unique<TForm1>();
    form_->show();
    Settle();
    Print("start");
    // First round: the twenty sheets come, each typed into.
    while (form_->TabControl1->Tabs.Count() < 20) {
      form_->Button1->click();
      Edits(5);
    }
    Print("20 sheets");
    firstPhase_ = RssKib();
    for (int round = 1; round <= rounds; ++round) {
      Edits(2000);
      Print(round, "2000 edits, autosaved");
      Switches(1000);
      Print(round, "1000 switches");
      NewAndClose(100);
      Print(round, "100 New + Close");
      Fonts(200);
      Print(round, "200 font changes");
      BigSheet();
      Print(round, "10 MB sheet shown, left, closed");
      if (round == 1) settled_ = RssKib();
    }
    const long end = RssKib();
    std::printf("\nend %.1f MiB: %+.1f %% against the first phase (%.1f MiB), %+.1f %% against the first round (%.1f MiB)\n",
                end / 1024.0, 100.0 * (end - firstPhase_) / firstPhase_, firstPhase_ / 1024.0,
                100.0 * (end - settled_) / settled_, settled_ / 1024.0);
    if (answers_.boxes > 0) std::printf("(%d boxes came up; see above)\n", answers_.boxes);
    form_->close();
    form_.reset();
    WaitForSheetStores();
    TApplication::SetDialogs(nullptr);
  }

 private:
  void Print(const char* phase) {
    std::printf("%-40s VmRSS %7.1f MiB  (peak %7.1f MiB, %d sheets)\n", phase, RssKib() / 1024.0,
                StatusKib("VmHWM") / 1024.0, form_->TabControl1->Tabs.Count());
    std::fflush(stdout);
  }
  void Print(int round, const char* phase) {
    char label[64];
    std::snprintf(label, sizeof label, "round %d: %s", round, phase);
    Print(label);
  }

  // Lets the window paint and the autosave's slices run.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }

  // The shown sheet's autosave as its timers would run it, waited for.
  void Autosave() {
    form_->AutosaveShownSheet();
    while (form_->Memo1->document()->isModified() && form_->Memo1->Lines.SnapshotPending())
      QApplication::processEvents();
    WaitForSheetStores();
  }

  // Words typed at random places, a line break now and then, a word deleted
  // now and then; an autosave every ten edits.
  void Edits(int count) {
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 1; i <= count; ++i) {
      TMemo* memo = form_->Memo1;
      QTextCursor cursor = memo->textCursor();
      const int length = memo->document()->characterCount() - 1;
      cursor.setPosition(std::uniform_int_distribution<int>(0, std::max(0, length))(random_));
      memo->setTextCursor(cursor);
      const int p = percent(random_);
      if (p < 10) {
        QTest::keyClick(memo, Qt::Key_Return);
      } else if (p < 25) {
        QTest::keyClick(memo, Qt::Key_Backspace, Qt::ControlModifier);
      } else {
        QTest::keyClicks(memo, QStringLiteral("note "));
      }
      if (i % 10 == 0) Autosave();
    }
    Autosave();
    Settle();
  }

  void Switches(int count) {
    std::uniform_int_distribution<int> step(0, 3);
    for (int i = 0; i < count; ++i) {
      form_->TabControl1->UserSelectAdjacent(step(random_) == 0 ? -1 : 1);
      Settle();
    }
  }

  void NewAndClose(int count) {
    for (int i = 0; i < count; ++i) {
      form_->Button1->click();
      QTest::keyClicks(form_->Memo1, QStringLiteral("short-lived"));
      Settle();
      form_->Button2->click();
      Settle();
    }
  }

  void Fonts(int count) {
    for (int i = 0; i < count; ++i) {
      if (i % 10 == 9) {
        form_->Button6->click();
      } else {
        (i % 4 < 2 ? form_->Button7 : form_->Button5)->click();
      }
      Settle();
    }
  }

  // Load makes a new sheet of the file's text; it is shown, then the user
  // goes through the other sheets and comes back to close it.
  void BigSheet() {
    form_->Button3->click();
    Settle();
    Print("  10 MB sheet shown");
    for (int i = 0; i < 20; ++i) {
      form_->TabControl1->UserSelectAdjacent(1);
      Settle();
    }
    while (form_->TabControl1->Tabs.Count() > 20) {
      form_->TabControl1->UserSelectAdjacent(-1);
      Settle();
      if (form_->TabControl1->TabIndex() >= 20) form_->Button2->click();
      Settle();
    }
    form_->TabControl1->UserSelectAdjacent(1);
    Settle();
  }

  // 10 MB of lines of words, as a note of logs or lists might be.
  fs::path BigFile() {
    const fs::path path = folder_ / "big.txt";
    if (fs::exists(path)) return path;
    std::ofstream out(path, std::ios::binary);
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> wordLength(1, 9);
    std::string line;
    for (long written = 0; written < 10'000'000;) {
      line.clear();
      while (line.size() < 72) {
        for (int k = wordLength(random_); k > 0; --k) line += static_cast<char>(letter(random_));
        line += ' ';
      }
      line += "\r\n";
      out << line;
      written += static_cast<long>(line.size());
    }
    return path;
  }

  fs::path folder_;
  Answers answers_;
  std::unique_ptr<TForm1> form_;
  std::mt19937 random_{22};
  long firstPhase_ = 0;
  long settled_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // Private folders before anything reads them.
  std::string pattern = (fs::temp_directory_path() / "pindoble-day-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  for (const char* sub : {"home", "config", "state", "data", "runtime", "tmp", "files"})
    fs::create_directories(root / sub);
  fs::permissions(root / "runtime", fs::perms::owner_all);
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  setenv("TMPDIR", (root / "tmp").c_str(), 1);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  {
    QApplication app(argc, argv);
    const auto start = std::chrono::steady_clock::now();
    Day(root / "files").Run(rounds);
    std::printf("(%d rounds in %.0f s)\n", rounds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return 0;
}
