// Autosave through the real main window under Qt's offscreen platform, in
// private folders:
//  - BM_AutosaveMainThread/<bytes>: the main thread's time for one autosave
//    of a sheet of 10 KB, 1 MB and 10 MB (the text copied out of the editor,
//    a large one in slices across turns of the event loop). hold_max_ms and
//    hold_cpu_max_ms: the longest single hold of the main thread (one slice,
//    or one turn of the loop while the copy goes on), as wall time and as the
//    thread's CPU time, which a busy machine does not lengthen; total_ms and
//    total_cpu_ms (the reported time is total_ms): all the holds of one
//    autosave added up; copy_ms: from the start of the copy until its store
//    is queued, turns of the loop in between included; background_ms: the
//    encoding and the flushed write on the background thread, which the
//    editor does not wait for;
//  - BM_TypingToDisk/<bytes>: one key every 100 ms for 30 s (PINDOBLE_TYPING_SECONDS
//    changes it); from each keystroke to the moment a flushed store holding
//    it has replaced the sheet file: p50, p99 and max, and how late the
//    keystrokes came (the longest time typing was held).
// PINDOBLE_BENCH_NO_HISTORY=1 runs it with the sheet history off.
// Goals: typing never held more than 10 ms by an autosave up to 10 MB; a
// keystroke on disk within 2.1 s at the 99th percentile.
// Prints figures; never fails on time.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <QApplication>
#include <QEventLoop>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "private_folders.h"
#include "TApplication.h"
#include "pindoble_d2_main.h"
#include "sheet_files.h"
#include "sheet_history.h"
#include "sheet_stores.h"

namespace {

using Clock = std::chrono::steady_clock;

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Lines of 78 letters and blanks with CR LF, `bytes` long.
std::string Lines(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 80);
  unsigned seed = 1;
  while (text.size() < bytes) {
    for (int i = 0; i < 78; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += (seed >> 16) % 7 == 0 ? ' ' : static_cast<char>('a' + (seed >> 16) % 26);
    }
    text += "\r\n";
  }
  text.resize(bytes);
  if (text.back() == '\r') text.back() = '.';  // a lone CR would read as two bytes
  return text;
}

class QuietDialogs : public DialogSeam {
 public:
  int boxes = 0;
  void ErrorBox(const QString&, const QString&) override { ++boxes; }
  void MessageBox(const QString&, const QString&) override { ++boxes; }
};
QuietDialogs g_dialogs;

// Keep on, one sheet of `bytes` shown in a window of 640 x 480, the cursor at its end.
std::unique_ptr<TForm1> StartForm(std::size_t bytes) {
  std::filesystem::remove_all(g_root / "config");
  std::filesystem::remove_all(g_root / "state");
  WriteBytes(g_root / "config" / "pindoble" / "control.ini",
             "[pindoble]\r\nkeep=1\r\nwidth=640\r\nheight=480\r\ntabcount=1\r\ntabnum=0\r\n");
  WriteBytes(g_root / "state" / "pindoble" / "0.pnb", Lines(bytes));
  auto form = std::make_unique<TForm1>();
  form->show();
  form->Memo1->setFocus();
  form->Memo1->moveCursor(QTextCursor::End);
  QApplication::processEvents();
  return form;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's CPU time in ms: unlike the wall clock, not lengthened by other
// programs on a busy machine.
double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void BM_AutosaveMainThread(benchmark::State& state) {
  auto form = StartForm(static_cast<std::size_t>(state.range(0)));
  QTextDocument* document = form->Memo1->document();
  double background = 0, holdMax = 0, holdCpuMax = 0, total = 0, totalCpu = 0, copy = 0;
  bool unfinished = false;
  // One hold of the main thread: `run`, timed on the wall clock and in CPU.
  auto hold = [&](auto&& run, double& wall, double& cpu) {
    const double cpuStart = ThreadCpuMs();
    const auto start = Clock::now();
    run();
    wall = Ms(Clock::now() - start);
    cpu = ThreadCpuMs() - cpuStart;
    holdMax = std::max(holdMax, wall);
    holdCpuMax = std::max(holdCpuMax, cpu);
  };
  for (auto _ : state) {
    form->Memo1->insertPlainText(QStringLiteral("x"));
    QApplication::processEvents();  // the keystroke's own layout and paint
    double main = 0, mainCpu = 0, wall = 0, cpu = 0;
    const auto start = Clock::now();
    hold([&] { form->AutosaveShownSheet(); }, wall, cpu);
    main += wall;
    mainCpu += cpu;
    // The rest of the copy, if any, comes in slices from the event loop.
    while (document->isModified() && Clock::now() - start < std::chrono::seconds(10)) {
      hold([] { QApplication::processEvents(); }, wall, cpu);
      main += wall;
      mainCpu += cpu;
    }
    const auto queued = Clock::now();
    unfinished |= document->isModified();
    WaitForSheetStores();
    state.SetIterationTime(main / 1000);
    total += main;
    totalCpu += mainCpu;
    copy += Ms(queued - start);
    background += Ms(Clock::now() - queued);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["hold_max_ms"] = holdMax;
  state.counters["hold_cpu_max_ms"] = holdCpuMax;
  state.counters["total_ms"] = total / n;
  state.counters["total_cpu_ms"] = totalCpu / n;
  state.counters["copy_ms"] = copy / n;
  state.counters["background_ms"] = background / n;
  if (unfinished) state.SkipWithError("an autosave did not finish");
  if (ReadTextFile(SheetPath(0)).size() != static_cast<std::size_t>(state.range(0)) + state.iterations())
    state.SkipWithError("the sheet file does not hold the typed text");
  if (g_dialogs.boxes) state.SkipWithError("a box was shown");
  form.reset();
}
BENCHMARK(BM_AutosaveMainThread)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_TypingToDisk(benchmark::State& state) {
  const auto base = static_cast<std::size_t>(state.range(0));
  const char* secondsText = getenv("PINDOBLE_TYPING_SECONDS");
  const int seconds = secondsText ? std::max(1, atoi(secondsText)) : 30;
  for (auto _ : state) {
    auto form = StartForm(base);
    const std::string path = SheetPath(0);
    std::vector<Clock::time_point> typed;   // keystroke k at typed[k]
    std::vector<Clock::time_point> onDisk;  // and on disk at onDisk[k]
    std::mutex m;
    std::atomic<bool> done{false};
    int stores = 0;
    // The file's size tells how many keystrokes its newest store holds.
    std::thread watch([&] {
      off_t last = static_cast<off_t>(base);
      while (!done) {
        struct stat st {};
        if (stat(path.c_str(), &st) == 0 && st.st_size != last) {
          const auto now = Clock::now();
          last = st.st_size;
          std::lock_guard lock(m);
          ++stores;
          while (onDisk.size() < static_cast<std::size_t>(st.st_size) - base && onDisk.size() < typed.size())
            onDisk.push_back(now);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    QTimer keys;
    keys.setTimerType(Qt::PreciseTimer);
    keys.setInterval(100);
    const auto start = Clock::now();
    double latest = 0;
    QObject::connect(&keys, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      const auto due = start + std::chrono::milliseconds(100) * static_cast<int>(typed.size() + 1);
      latest = std::max(latest, Ms(now - due));
      {
        std::lock_guard lock(m);
        typed.push_back(now);
      }
      form->Memo1->insertPlainText(QStringLiteral("x"));
    });
    keys.start();
    QEventLoop loop;
    QTimer::singleShot(std::chrono::seconds(seconds), &loop, [&] {
      keys.stop();
      loop.quit();
    });
    loop.exec();
    // The last keystrokes: the pause after typing stores them.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    WaitForSheetStores();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    done = true;
    watch.join();
    std::vector<double> latency;
    for (std::size_t k = 0; k < onDisk.size(); ++k) latency.push_back(Ms(onDisk[k] - typed[k]));
    state.counters["keys"] = static_cast<double>(typed.size());
    state.counters["stores"] = stores;
    state.counters["p50_ms"] = Percentile(latency, 0.50);
    state.counters["p99_ms"] = Percentile(latency, 0.99);
    state.counters["max_ms"] = Percentile(latency, 1.0);
    state.counters["key_late_max_ms"] = latest;
    if (onDisk.size() != typed.size()) state.SkipWithError("not every keystroke reached the disk");
    form.reset();
  }
  if (g_dialogs.boxes) state.SkipWithError("a box was shown");
}
BENCHMARK(BM_TypingToDisk)
    ->Arg(10'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  MakePrivateFolders();
  // For the comparison with the sheet history off.
  if (!qEnvironmentVariableIsEmpty("PINDOBLE_BENCH_NO_HISTORY")) SetSheetHistoryEnabled(false);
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
