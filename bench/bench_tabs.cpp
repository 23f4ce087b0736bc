// Sheets on tabs with large texts, through the real main window under Qt's
// offscreen platform in private folders: a switch between two 10 MB sheets
// beside the editor widget alone taking and giving back the same text, New
// with a 10 MB sheet shown, Close of sheet 0 among 1000 sheets, and a sheet of
// ten lines of 1 MiB shown wrapped and edited. Prints figures; never fails on time.
//
// Goals (issue 4): switch within 2x of the editor alone; Close of 1000 under
// 100 ms; the ten 1 MiB lines shown, wrapped and editable within a second.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "private_folders.h"
#include "TApplication.h"
#include "memo_text.h"
#include "pindoble_d2_main.h"
#include "sheet_files.h"

namespace {

constexpr std::size_t kSheetBytes = 10 * 1000 * 1000;
constexpr std::size_t kHugeLine = 1024 * 1024;

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Varied words on lines of 78 characters and CR LF: 80 bytes a line.
std::string EightyCharLines(std::size_t bytes, unsigned seed) {
  std::string text;
  text.reserve(bytes + 80);
  while (text.size() < bytes) {
    std::size_t line = 0;
    while (line < 78) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t word = std::min<std::size_t>(1 + (seed >> 16) % 9, 78 - line);
      for (std::size_t i = 0; i < word; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>('a' + (seed >> 16) % 26);
      }
      line += word;
      if (line < 78) {
        text += ' ';
        ++line;
      }
    }
    text += "\r\n";
  }
  return text;
}

// Ten lines of exactly 1 MiB of words each, CR LF between them.
std::string TenHugeLines() {
  std::string text;
  unsigned seed = 777;
  for (int l = 0; l < 10; ++l) {
    std::string line;
    line.reserve(kHugeLine);
    while (line.size() < kHugeLine) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t word = 1 + (seed >> 16) % 9;
      for (std::size_t i = 0; i < word && line.size() < kHugeLine; ++i) {
        seed = seed * 1103515245u + 12345u;
        line += static_cast<char>('a' + (seed >> 16) % 26);
      }
      if (line.size() < kHugeLine) line += ' ';
    }
    if (l > 0) text += "\r\n";
    text += line;
  }
  return text;
}

const std::string& SheetA() {
  static const std::string text = EightyCharLines(kSheetBytes, 1);
  return text;
}
const std::string& SheetB() {
  static const std::string text = EightyCharLines(kSheetBytes, 2);
  return text;
}

// Every box is counted instead of shown; a bench with a box is reported as failed.
class QuietDialogs : public DialogSeam {
 public:
  int boxes = 0;
  QString last;
  void ErrorBox(const QString&, const QString& text) override {
    ++boxes;
    last = text;
  }
  void MessageBox(const QString&, const QString& text) override {
    ++boxes;
    last = text;
  }
};
QuietDialogs g_dialogs;

// Keep on, `count` sheets, sheet 0 shown, a window of 640 x 480 shown offscreen.
std::unique_ptr<TForm1> StartForm(int count) {
  std::filesystem::remove_all(g_root / "config");
  WriteBytes(g_root / "config" / "pindoble" / "control.ini",
             "[pindoble]\r\nkeep=1\r\nwidth=640\r\nheight=480\r\ntabcount=" + std::to_string(count) +
                 "\r\ntabnum=0\r\n");
  auto form = std::make_unique<TForm1>();
  form->show();
  QApplication::processEvents();
  return form;
}

// Lays out and paints the visible part of the editor now, as the screen would.
void ShowNow(TForm1& f) {
  QApplication::processEvents();
  f.Memo1->viewport()->repaint();
}

bool Failed(benchmark::State& state, int boxesBefore) {
  if (g_dialogs.boxes == boxesBefore) return false;
  state.SkipWithError(g_dialogs.last.toStdString().c_str());
  return true;
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void ClearSheets() {
  std::filesystem::remove_all(g_root / "state" / "pindoble");
}

// (a) A switch between two 10 MB sheets through the real TabControl1Change:
// store the shown one, load the other, the editor showing it.
void BM_Switch10MB(benchmark::State& state) {
  ClearSheets();
  WriteTextFile(SheetPath(0), SheetA());
  WriteTextFile(SheetPath(1), SheetB());
  auto form = StartForm(2);
  ShowNow(*form);
  const int boxes = g_dialogs.boxes;
  for (auto _ : state) {
    form->TabControl1->SetTabIndex(1 - form->TabControl1->TabIndex());  // the user's selection
    form->TabControl1Change(form->TabControl1);
    ShowNow(*form);
    if (Failed(state, boxes)) break;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSheetBytes));
  form.reset();
}
BENCHMARK(BM_Switch10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// (b) The editor widget alone, configured as the program's editor and shown
// at its size: setPlainText and toPlainText of the same 10 MB text.
void BM_EditorAlone10MB(benchmark::State& state) {
  ClearSheets();
  auto form = StartForm(1);
  QPlainTextEdit editor;
  editor.setLineWrapMode(form->Memo1->lineWrapMode());
  editor.setWordWrapMode(form->Memo1->wordWrapMode());
  editor.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  editor.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  editor.setFont(form->Memo1->font());
  editor.resize(form->Memo1->size());
  editor.show();
  form.reset();
  const QString a = QString::fromUtf8(SheetA().data(), static_cast<qsizetype>(SheetA().size()));
  const QString b = QString::fromUtf8(SheetB().data(), static_cast<qsizetype>(SheetB().size()));
  bool useA = true;
  for (auto _ : state) {
    editor.setPlainText(useA ? a : b);
    QString back = editor.toPlainText();
    benchmark::DoNotOptimize(back);
    QApplication::processEvents();
    editor.viewport()->repaint();
    useA = !useA;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kSheetBytes));
}
BENCHMARK(BM_EditorAlone10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Ctrl+PageDown from a 10 MB sheet to one of 10 KiB and back, as the user
// switches: nothing typed (the 10 MB sheet is not stored again: no encoding,
// no write, no flush), or one character typed on the 10 MB sheet before each
// switch away (the full store, which every switch made before). Counters:
// away_ms (from the 10 MB sheet), back_ms (to it).
void SwitchBetweenLargeAndSmall(benchmark::State& state, bool typed) {
  ClearSheets();
  WriteTextFile(SheetPath(0), SheetA());
  WriteTextFile(SheetPath(1), EightyCharLines(10 * 1024, 3));
  auto form = StartForm(2);
  ShowNow(*form);
  const int boxes = g_dialogs.boxes;
  using Clock = std::chrono::steady_clock;
  double away = 0, back = 0;
  for (auto _ : state) {
    if (typed) {
      state.PauseTiming();
      QTextCursor c(form->Memo1->document());
      c.insertText(QStringLiteral("x"));
      state.ResumeTiming();
    }
    for (int to : {1, 0}) {
      const auto t = Clock::now();
      form->TabControl1->SetTabIndex(to);  // the user's selection
      form->TabControl1Change(form->TabControl1);
      ShowNow(*form);
      (to == 1 ? away : back) += std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
    if (Failed(state, boxes)) break;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["away_ms"] = away / n;
  state.counters["back_ms"] = back / n;
  form.reset();
}

void BM_SwitchLargeSmallUnchanged(benchmark::State& state) { SwitchBetweenLargeAndSmall(state, false); }
BENCHMARK(BM_SwitchLargeSmallUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SwitchLargeSmallTyped(benchmark::State& state) { SwitchBetweenLargeAndSmall(state, true); }
BENCHMARK(BM_SwitchLargeSmallTyped)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The parts of a switch on their own: the codec both ways, the file write
// (with its fdatasync) and read.
void BM_CodecToText10MB(benchmark::State& state) {
  for (auto _ : state) {
    QString text = MemoTextFromBytes(SheetA());
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_CodecToText10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_CodecToBytes10MB(benchmark::State& state) {
  const QString text = MemoTextFromBytes(SheetA());
  for (auto _ : state) {
    std::string bytes = MemoBytesFromText(text);
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_CodecToBytes10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_WriteTextFile10MB(benchmark::State& state) {
  ClearSheets();
  const std::string path = SheetPath(0);
  // Two texts in turn: the file's own text again would not be written at all.
  bool useA = true;
  for (auto _ : state) {
    WriteTextFile(path, useA ? SheetA() : SheetB());
    useA = !useA;
  }
}
BENCHMARK(BM_WriteTextFile10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The same write, temporary sibling and rename, without the fdatasync: the
// difference to BM_WriteTextFile10MB is the flush's share.
void BM_WriteWithoutSync10MB(benchmark::State& state) {
  ClearSheets();
  const std::string path = SheetPath(0);
  const std::string temp = path + ".tmp";
  for (auto _ : state) {
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || write(fd, SheetA().data(), SheetA().size()) != static_cast<ssize_t>(SheetA().size())) {
      state.SkipWithError("write");
      break;
    }
    close(fd);
    rename(temp.c_str(), path.c_str());
  }
}
BENCHMARK(BM_WriteWithoutSync10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_ReadTextFile10MB(benchmark::State& state) {
  ClearSheets();
  const std::string path = SheetPath(0);
  WriteTextFile(path, SheetA());
  for (auto _ : state) {
    std::string text = ReadTextFile(path);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ReadTextFile10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The editor's own share of a switch: Lines.SetText and Lines.Text (codec included).
void BM_MemoLines10MB(benchmark::State& state) {
  ClearSheets();
  auto form = StartForm(1);
  bool useA = true;
  for (auto _ : state) {
    form->Memo1->Lines.SetText(useA ? SheetA() : SheetB());
    std::string back = form->Memo1->Lines.Text();
    benchmark::DoNotOptimize(back);
    ShowNow(*form);
    useA = !useA;
  }
  form.reset();
}
BENCHMARK(BM_MemoLines10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// (c) New with a 10 MB sheet shown: stores it, adds a tab, empties the editor.
void BM_New10MB(benchmark::State& state) {
  ClearSheets();
  WriteTextFile(SheetPath(0), SheetA());
  auto form = StartForm(1);
  ShowNow(*form);
  const int boxes = g_dialogs.boxes;
  for (auto _ : state) {
    form->Button1Click(form->Button1);
    ShowNow(*form);
    state.PauseTiming();
    if (Failed(state, boxes)) break;
    // Back to sheet 0 with its 10 MB shown.
    const int last = form->TabControl1->Tabs.Count() - 1;
    form->TabControl1->UserSelectTab(0);
    form->TabControl1->Tabs.Delete(last);
    DeleteSheetFile(last);
    ShowNow(*form);
    state.ResumeTiming();
  }
  form.reset();
}
BENCHMARK(BM_New10MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// (d) Close of sheet 0 among 1000 sheets: one delete, 999 renames, the load of
// the new sheet 0.
void BM_CloseFirstOf1000(benchmark::State& state) {
  ClearSheets();
  for (int n = 0; n < 1000; ++n) WriteTextFile(SheetPath(n), "sheet " + std::to_string(n) + "\r\n");
  auto form = StartForm(1000);
  if (form->TabControl1->Tabs.Count() != 1000) state.SkipWithError("tabs not rebuilt");
  const int boxes = g_dialogs.boxes;
  for (auto _ : state) {
    form->Button2Click(form->Button2);
    ShowNow(*form);
    state.PauseTiming();
    if (Failed(state, boxes)) break;
    form->TabControl1->Tabs.Add(QStringLiteral("999"));
    WriteTextFile(SheetPath(999), "sheet 999\r\n");
    state.ResumeTiming();
  }
  form.reset();
}
BENCHMARK(BM_CloseFirstOf1000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// (e) Ten lines of 1 MiB: set into the editor and shown wrapped.
void BM_TenMiBLinesShow(benchmark::State& state) {
  ClearSheets();
  const std::string text = TenHugeLines();
  auto form = StartForm(1);
  for (auto _ : state) {
    form->Memo1->Lines.SetText(text);
    ShowNow(*form);
    state.PauseTiming();
    form->Memo1->Lines.Clear();
    ShowNow(*form);
    state.ResumeTiming();
  }
  form->Memo1->Lines.SetText(text);
  ShowNow(*form);
  state.counters["wrapped_lines_of_first"] = form->Memo1->document()->firstBlock().lineCount();
  form.reset();
}
BENCHMARK(BM_TenMiBLinesShow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// (e) Typing on: `bytes` shown, the cursor in the middle of the text (the
// view scrolled there), each further character typed and shown.
void TypeInTheMiddle(benchmark::State& state, const std::string& bytes) {
  ClearSheets();
  auto form = StartForm(1);
  form->Memo1->Lines.SetText(bytes);
  ShowNow(*form);
  QTextCursor cursor = form->Memo1->textCursor();
  cursor.setPosition(form->Memo1->document()->characterCount() / 2);
  form->Memo1->setTextCursor(cursor);
  form->Memo1->ensureCursorVisible();
  ShowNow(*form);
  for (auto _ : state) {
    form->Memo1->insertPlainText(QStringLiteral("x"));
    ShowNow(*form);
  }
  form.reset();
}

void BM_TenMiBLinesEdit(benchmark::State& state) { TypeInTheMiddle(state, TenHugeLines()); }
BENCHMARK(BM_TenMiBLinesEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A 10 MB sheet of short lines: the line's block is laid out again at every keystroke.
void BM_Typing10MBLines(benchmark::State& state) { TypeInTheMiddle(state, SheetA()); }
BENCHMARK(BM_Typing10MBLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

// (e) The first look and one edit, measured as the user meets them: the
// sheet set into the editor and shown, the cursor put in the middle of the
// line on screen (the view scrolls there) and one character typed. The
// counters give each step's mean in milliseconds, and the resident memory.
void BM_TenMiBLinesShowAndEdit(benchmark::State& state) {
  ClearSheets();
  const std::string text = TenHugeLines();
  auto form = StartForm(1);
  double set = 0, show = 0, cursor = 0, edit = 0;
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point& t) {
    const auto now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - t).count();
    t = now;
    return ms;
  };
  for (auto _ : state) {
    auto t = Clock::now();
    form->Memo1->Lines.SetText(text);
    set += since(t);
    ShowNow(*form);
    show += since(t);
    QTextCursor c = form->Memo1->textCursor();
    c.setPosition(static_cast<int>(kHugeLine / 2));
    form->Memo1->setTextCursor(c);  // scrolls there
    ShowNow(*form);
    cursor += since(t);
    form->Memo1->insertPlainText(QStringLiteral("x"));
    ShowNow(*form);
    edit += since(t);
    state.PauseTiming();
    form->Memo1->Lines.Clear();
    ShowNow(*form);
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["set_ms"] = set / n;
  state.counters["show_ms"] = show / n;
  state.counters["cursor_ms"] = cursor / n;
  state.counters["edit_ms"] = edit / n;
  state.counters["rss_MB"] = ResidentMegabytes();
  form.reset();
}
BENCHMARK(BM_TenMiBLinesShowAndEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// (e) From the top of that sheet to the middle of its whole text, as Ctrl+End
// or a click far down does: Qt lays out every line between the top of the
// view and the cursor's line on the way.
void BM_TenMiBLinesJumpToMiddle(benchmark::State& state) {
  ClearSheets();
  const std::string text = TenHugeLines();
  auto form = StartForm(1);
  for (auto _ : state) {
    state.PauseTiming();
    form->Memo1->Lines.SetText(text);
    ShowNow(*form);
    state.ResumeTiming();
    QTextCursor c = form->Memo1->textCursor();
    c.setPosition(form->Memo1->document()->characterCount() / 2);
    form->Memo1->setTextCursor(c);
    ShowNow(*form);
  }
  form.reset();
}
BENCHMARK(BM_TenMiBLinesJumpToMiddle)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Resident memory after paging through the whole sheet of ten 1 MiB lines,
// block by block: the glyphs kept for long lines stay bounded.
void BM_TenMiBLinesPageThrough(benchmark::State& state) {
  ClearSheets();
  const std::string text = TenHugeLines();
  auto form = StartForm(1);
  form->Memo1->Lines.SetText(text);
  ShowNow(*form);
  for (auto _ : state) {
    for (int b = 0; b < 10; ++b) {
      form->Memo1->setTextCursor(QTextCursor(form->Memo1->document()->findBlockByNumber(b)));
      ShowNow(*form);
    }
  }
  state.counters["rss_MB"] = ResidentMegabytes();
  form.reset();
}
BENCHMARK(BM_TenMiBLinesPageThrough)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  MakePrivateFolders();
  int status = 0;
  {
    QApplication app(argc, argv);
    TApplication::SetDialogs(&g_dialogs);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
    TApplication::SetDialogs(nullptr);
  }
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  return status;
}
