// Sheet files against a plain copy of the same bytes, on a 10 MB sheet of
// 80-character lines. Prints figures; never fails on time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "sheet_files.h"
#include "sheet_stamps.h"

namespace {

// A minimum, not the exact size: MakeSheet stops at the first whole line that reaches it. With 81
// bytes a line the LF text comes to 10,485,774 bytes, with 82 the CR LF text to 10,485,832.
constexpr std::size_t kSheetBytes = 10 * 1024 * 1024;

// These start empty and are filled in main. The benchmarks are registered before main runs, so
// they capture the addresses of these strings, and main must fill them before it runs the
// benchmarks.
std::string folder;  // private mkdtemp folder, removed at the end
std::string lfText;
std::string crLfText;
std::string lfFile;
std::string crLfFile;

// Varied printable lines, so the scan cannot profit from repetition.
std::string MakeSheet(const char* lineBreak) {
  std::string text;
  // The last line overshoots by less than its own 82 bytes, so the text never has to grow past
  // this reserve.
  text.reserve(kSheetBytes + 100);
  unsigned seed = 12345;
  while (text.size() < kSheetBytes) {
    for (int i = 0; i < 80; ++i) {
      seed = seed * 1103515245u + 12345u;
      // Takes the generator's higher bits, as its low ones repeat with short periods. The result
      // lies between ' ' and '~', so no line break occurs inside a line.
      text += static_cast<char>(' ' + (seed >> 16) % 95);
    }
    text += lineBreak;
  }
  return text;
}

void WriteFileOrDie(const std::string& path, const std::string& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  // One write must take the whole text; a short count ends the program, as the figures would then
  // be for a smaller file.
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  close(fd);
}

// The plain copy: read(2) the whole file into a fresh buffer, write(2) it to a new file.
std::size_t PlainRead(const std::string& path, std::unique_ptr<char[]>& buffer) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  off_t size = lseek(fd, 0, SEEK_END);
  lseek(fd, 0, SEEK_SET);
  // new char[] leaves the bytes unset, so the timed read does not pay for zeroing them first.
  buffer.reset(new char[static_cast<std::size_t>(size)]);
  std::size_t got = 0;
  // A read may return less than asked, so it goes on from `got` until the size is reached; end of
  // file or an error stops it early, and the count returned tells how much arrived.
  for (ssize_t n; got < static_cast<std::size_t>(size) &&
                  (n = read(fd, buffer.get() + got, static_cast<std::size_t>(size) - got)) > 0;)
    got += static_cast<std::size_t>(n);
  close(fd);
  return got;
}

void PlainWrite(const std::string& path, const char* data, std::size_t size, bool flush) {
  // Each pass then creates a new file instead of truncating the last one; on the first pass there
  // is nothing to remove and the failure is ignored.
  unlink(path.c_str());
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  for (std::size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Without this the data may still sit in the page cache, so the unflushed figure need not
  // include the disk.
  if (flush) fdatasync(fd);
  close(fd);
}

void BM_ToCrLf(benchmark::State& state, const std::string* text) {
  for (auto _ : state) {
    std::string out = ToCrLf(*text);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text->size()));
}

void BM_ReadTextFile(benchmark::State& state, const std::string* path) {
  for (auto _ : state) {
    std::string text = ReadTextFile(*path);
    benchmark::DoNotOptimize(text.data());
  }
  // Only the path is known here, so the nominal size is used; both files are at most 72 bytes
  // longer.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSheetBytes));
}

void BM_WriteTextFile(benchmark::State& state, const std::string* text) {
  const std::string target = folder + "/written.pnb";
  for (auto _ : state) {
    ForgetStamp(target);  // else the file's own text again would not be written at all
    WriteTextFile(target, *text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text->size()));
}

// What a tab switch costs: store one sheet, load another.
void BM_ReadAndWriteTextFile(benchmark::State& state, const std::string* path) {
  const std::string target = folder + "/written.pnb";
  for (auto _ : state) {
    ForgetStamp(target);  // else the file's own text again would not be written at all
    WriteTextFile(target, ReadTextFile(*path));
  }
  // Counts the sheet once though it is both read and written, as BM_PlainCopy does, so the two
  // rates compare.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kSheetBytes));
}

void BM_PlainRead(benchmark::State& state) {
  std::unique_ptr<char[]> buffer;
  for (auto _ : state) benchmark::DoNotOptimize(PlainRead(crLfFile, buffer));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(crLfText.size()));
}

void BM_PlainWrite(benchmark::State& state, bool flush) {
  const std::string target = folder + "/plain.pnb";
  for (auto _ : state) PlainWrite(target, crLfText.data(), crLfText.size(), flush);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(crLfText.size()));
}

void BM_PlainCopy(benchmark::State& state, bool flush) {
  const std::string target = folder + "/plain.pnb";
  std::unique_ptr<char[]> buffer;
  for (auto _ : state) {
    // Allocates anew in each pass; reset frees the previous pass's buffer.
    std::size_t size = PlainRead(crLfFile, buffer);
    PlainWrite(target, buffer.get(), size, flush);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(crLfText.size()));
}

// Disk waits are not CPU time, so file work is timed by the wall clock.
#define FILE_BENCH(...) BENCHMARK_CAPTURE(__VA_ARGS__)->Unit(benchmark::kMillisecond)->UseRealTime()

BENCHMARK_CAPTURE(BM_ToCrLf, lf_text, &lfText)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ToCrLf, crlf_text, &crLfText)->Unit(benchmark::kMillisecond);
FILE_BENCH(BM_ReadTextFile, crlf_file, &crLfFile);
FILE_BENCH(BM_ReadTextFile, lf_file, &lfFile);
FILE_BENCH(BM_WriteTextFile, crlf_text, &crLfText);
FILE_BENCH(BM_WriteTextFile, lf_text, &lfText);
FILE_BENCH(BM_ReadAndWriteTextFile, crlf_file, &crLfFile);
FILE_BENCH(BM_ReadAndWriteTextFile, lf_file, &lfFile);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
FILE_BENCH(BM_PlainWrite, no_sync, false);
// Here fdatasync is only the case's name in the report; the `true` is what makes PlainWrite flush.
FILE_BENCH(BM_PlainWrite, fdatasync, true);
FILE_BENCH(BM_PlainCopy, no_sync, false);
FILE_BENCH(BM_PlainCopy, fdatasync, true);

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so whatever is left is unrecognized. This comes
  // before the folder is made, so a mistyped flag leaves nothing behind.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const char* tmp = getenv("TMPDIR");
  // A relative TMPDIR is ignored: "work" gives /tmp, "/var/tmp" is used as it is.
  std::string pattern = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") +
                        "/pindoble-bench-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  folder = pattern;
  lfText = MakeSheet("\n");
  crLfText = MakeSheet("\r\n");
  lfFile = folder + "/lf.pnb";
  crLfFile = folder + "/crlf.pnb";
  WriteFileOrDie(lfFile, lfText);
  WriteFileOrDie(crLfFile, crLfText);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::error_code ec;
  // With an error_code a failed removal does not throw, and the exit status stays 0.
  std::filesystem::remove_all(folder, ec);
  return 0;
}
