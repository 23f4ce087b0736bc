// The sheet history's cost on a 10 MB sheet, on the background store thread
// (the main thread's share of an autosave does not change: bench_autosave
// shows it, with PINDOBLE_BENCH_NO_HISTORY=1 for the comparison):
//  - BM_Autosave/history:0: one autosave's store (queued, encoded, written,
//    flushed) with the history off;
//  - BM_Autosave/history:1: the same with the history on, no version due
//    (the old text read and compared);
//  - BM_AutosaveKeepingVersion: a store that keeps the replaced text as a
//    version (compressed and written, then the history pruned);
//  - BM_SimulatedDay: a day of editing the 10 MB sheet, a version every five
//    minutes under a fake clock, with the default cap: the versions kept and
//    the bytes they take (history_bytes, max_bytes; cap_bytes for the cap).
//    PINDOBLE_DAY_STEPS shortens it (default 288, a whole day).
// Prints figures; never fails on time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "private_folders.h"
#include "sheet_files.h"
#include "sheet_history.h"
#include "sheet_stores.h"

namespace {

constexpr std::size_t kSheetBytes = 10u << 20;

// Notes: words of a small vocabulary, lines of about 80 characters.
std::string Notes(std::size_t bytes, unsigned seed) {
  static const char* const kWords[] = {"meeting", "call",   "buy",    "milk",   "the",     "report",
                                       "Monday",  "at",     "and",    "send",   "invoice", "to",
                                       "Anna",    "check",  "server", "logs",   "deploy",  "friday",
                                       "ideas",   "for",    "talk",   "remember", "numbers", "2026"};
  std::string text;
  text.reserve(bytes + 16);
  unsigned x = seed * 2654435761u + 1;
  std::size_t line = 0;
  while (text.size() < bytes) {
    x = x * 1664525u + 1013904223u;
    const char* w = kWords[(x >> 16) % std::size(kWords)];
    text += w;
    line += std::char_traits<char>::length(w) + 1;
    if (line > 78) {
      text += "\r\n";
      line = 0;
    } else {
      text += ' ';
    }
  }
  text.resize(bytes);
  return text;
}

void StoreAndWait(const std::string& path, const std::string& text, bool history, bool always) {
  QueueSheetStore(
      path, [&text] { return text; }, {},
      [history, always](const std::string& p, const std::string& b) {
        if (history) KeepReplacedText(p, b, always);
      });
  WaitForSheetStores();
}

void BM_Autosave(benchmark::State& state) {
  const bool history = state.range(0) != 0;
  SetSheetHistoryEnabled(history);
  const std::string path = SheetPath(1);
  std::string text = Notes(kSheetBytes, 1);
  WriteTextFile(path, text);
  // The session's first replace keeps a version: done before timing.
  text += "x";
  StoreAndWait(path, text, history, false);
  int i = 0;
  for (auto _ : state) {
    text += static_cast<char>('a' + (i++ % 26));  // a key typed
    StoreAndWait(path, text, history, false);
  }
  SetSheetHistoryEnabled(true);
}
BENCHMARK(BM_Autosave)->ArgName("history")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AutosaveKeepingVersion(benchmark::State& state) {
  const std::string path = SheetPath(2);
  std::string text = Notes(kSheetBytes, 2);
  WriteTextFile(path, text);
  std::int64_t bytes = 0;
  int i = 0;
  for (auto _ : state) {
    text[static_cast<std::size_t>(i) * 4099 % text.size()] = static_cast<char>('a' + (i % 26));
    ++i;
    StoreAndWait(path, text, true, true);
    bytes = SheetVersions(2).empty() ? 0 : SheetVersions(2).front().bytes;
  }
  state.counters["version_bytes"] = static_cast<double>(bytes);
  state.counters["sheet_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_AutosaveKeepingVersion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SimulatedDay(benchmark::State& state) {
  const char* steps_env = getenv("PINDOBLE_DAY_STEPS");
  const int steps = steps_env ? std::max(1, atoi(steps_env)) : 288;
  for (auto _ : state) {
    const std::string folder = (g_root / "day-history").string();
    std::filesystem::remove_all(folder);
    SheetHistory history(folder);
    std::string text = Notes(kSheetBytes, 3);
    std::int64_t now = std::int64_t{1'700'000'000'000};
    std::int64_t largest = 0;
    for (int step = 0; step < steps; ++step, now += kHistoryIntervalMs) {
      const std::size_t at = static_cast<std::size_t>(step) * 7919u * 131u % text.size();
      text.insert(at, "typed at step " + std::to_string(step) + "\r\n");
      if (step % 12 == 0) text.erase(text.size() / 3, 2000);
      history.Keep("0", text, now);
      largest = std::max(largest, history.TotalBytes());
    }
    state.counters["versions"] = static_cast<double>(history.Versions("0").size());
    state.counters["history_bytes"] = static_cast<double>(history.TotalBytes());
    state.counters["max_bytes"] = static_cast<double>(largest);
    state.counters["cap_bytes"] = static_cast<double>(kHistoryCap);
    state.counters["steps"] = steps;
  }
}
BENCHMARK(BM_SimulatedDay)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MakePrivateFolders();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(g_root, ec);
  return 0;
}
