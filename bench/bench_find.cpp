// Ctrl+F across 1,000 sheets of 10 KB each, the word only in the last one:
// the files searched alone (the worker's part), and the whole find through the
// real main window under Qt's offscreen platform, from the search's start to
// the match selected in the last sheet (the shown sheet's scan, the files, the
// switch that stores the shown sheet and loads the last). The second also
// reports the longest time the event loop was held, which is what typing in
// the find field can wait for, beside the longest tab click between the same
// sheets: the switch to the match is that click. Prints figures; never fails
// on time.
//
// Goal (issue 26): the word found in the last sheet in under 100 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "private_folders.h"
#include "TApplication.h"
#include "find_bar.h"
#include "pindoble_d2_main.h"
#include "sheet_files.h"
#include "text_search.h"

namespace {

constexpr int kSheets = 1000;
constexpr std::size_t kSheetBytes = 10 * 1000;
const char* const kWord = "dentist";

// Words of letters on lines of about 80 bytes, CR LF; the letters leave out
// "t", so no sheet holds the word by chance.
std::string Words(std::size_t bytes, unsigned seed) {
  std::string text;
  text.reserve(bytes + 16);
  std::size_t line = 0;
  while (text.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t word = 1 + (seed >> 16) % 9;
    for (std::size_t i = 0; i < word; ++i) {
      seed = seed * 1103515245u + 12345u;
      const char c = static_cast<char>('a' + (seed >> 16) % 25);
      text += c >= 't' ? static_cast<char>(c + 1) : c;
    }
    line += word + 1;
    if (line >= 78) {
      text += "\r\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  text.resize(bytes);
  return text;
}

// The 1,000 sheet files, the word in the middle of the last.
void WriteSheets() {
  static bool written = false;
  if (written) return;
  for (int n = 0; n < kSheets; ++n) {
    std::string text = Words(kSheetBytes, static_cast<unsigned>(n + 1));
    if (n == kSheets - 1) text.replace(kSheetBytes / 2, 7, kWord);
    std::ofstream(SheetPath(n), std::ios::binary | std::ios::trunc) << text;
  }
  written = true;
}

void BM_FilesAlone(benchmark::State& state) {
  WriteSheets();
  std::vector<std::string> paths;
  for (int n = 1; n < kSheets; ++n) paths.push_back(SheetPath(n));
  const SearchPattern pattern{std::string_view(kWord)};
  std::atomic<bool> cancel{false};
  for (auto _ : state) {
    const int found = FirstSheetWithMatch(pattern, paths, cancel);
    if (found != kSheets - 2) state.SkipWithError("the word was not found in the last sheet");
  }
  state.counters["MB_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * (kSheets - 1) *
                                                      static_cast<double>(kSheetBytes) / 1e6,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FilesAlone)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_FindInWindow(benchmark::State& state) {
  WriteSheets();
  {
    std::filesystem::create_directories(g_root / "config/pindoble");
    std::ofstream ini(g_root / "config/pindoble/control.ini", std::ios::binary | std::ios::trunc);
    ini << "[pindoble]\r\nkeep=1\r\ntabcount=" << kSheets << "\r\ntabnum=0\r\n";
  }
  auto form = std::make_unique<TForm1>();
  form->show();
  QApplication::processEvents();
  if (form->TabControl1->Tabs.Count() != kSheets) {
    state.SkipWithError("the sheets were not restored");
    return;
  }
  SheetFinder* finder = form->FindBar1->Finder();
  double longestHeld = 0;
  double longestCpu = 0;
  double longestClick = 0;  // a tab click's switch, for comparison: the find's switch is the same
  for (auto _ : state) {
    state.PauseTiming();
    if (form->CurrentSheet != 0) {
      QElapsedTimer click;
      click.start();
      form->TabControl1->UserSelectTab(0);
      longestClick = std::max(longestClick, click.nsecsElapsed() / 1e6);
    }
    form->Memo1->setTextCursor(QTextCursor(form->Memo1->document()));
    QApplication::processEvents();
    state.ResumeTiming();

    finder->Find(QString::fromLatin1(kWord), SheetFinder::From::Selection);
    // The loop polls, so the benchmark's CPU time counts the main thread's
    // waiting too: the figures per turn tell the main thread's own work.
    while (finder->Searching()) {
      QElapsedTimer held;
      held.start();
      const double cpu = ThreadCpuMs();
      QApplication::processEvents(QEventLoop::AllEvents);
      longestHeld = std::max(longestHeld, held.nsecsElapsed() / 1e6);
      longestCpu = std::max(longestCpu, ThreadCpuMs() - cpu);
    }
    if (form->CurrentSheet != kSheets - 1 || form->Memo1->textCursor().selectedText() != QString::fromLatin1(kWord))
      state.SkipWithError("the word was not selected in the last sheet");
  }
  state.counters["longest_event_loop_turn_ms"] = longestHeld;
  state.counters["longest_turn_cpu_ms"] = longestCpu;
  state.counters["longest_tab_click_ms"] = longestClick;
  form.reset();
}
BENCHMARK(BM_FindInWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  MakePrivateFolders();
  int status = 0;
  {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      status = 1;
    } else {
      benchmark::RunSpecifiedBenchmarks();
      benchmark::Shutdown();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  return status;
}
