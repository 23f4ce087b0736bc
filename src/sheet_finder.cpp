#include "sheet_finder.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <string_view>
#include <utility>

#include "TApplication.h"
#include "TMemo.h"

namespace {

// Longer than this, a slice of the editor scan hands the event loop back:
// well inside one frame.
constexpr qint64 kSliceMs = 4;

std::u16string_view View(const QString& s) {
  return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

// One line of the text as the editor holds it: a long line is several
// blocks, whose breaks are no characters of the text.
struct Line {
  QString text;
  std::vector<std::pair<int, qsizetype>> pieces;  // each block's document position and place in the line
  int first = 0;                                  // its first and last block
  int last = 0;

  std::size_t ToLine(int position) const {
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
      if (it->first <= position)
        return static_cast<std::size_t>(std::min<qsizetype>(it->second + (position - it->first), text.size()));
    return 0;
  }
  // An end at a block's end stays in that block, before the break.
  int ToDocument(std::size_t offset, bool end) const {
    const auto off = static_cast<qsizetype>(offset);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
      if (end ? it->second < off : it->second <= off) return it->first + static_cast<int>(off - it->second);
    return pieces.front().first + static_cast<int>(off);
  }
};

Line LineOf(const TMemo* memo, QTextBlock block) {
  while (memo->ContinuesLine(block)) block = block.previous();
  Line line;
  line.first = block.blockNumber();
  line.text = block.text();
  line.pieces.emplace_back(block.position(), 0);
  QTextBlock next = block.next();
  for (; next.isValid() && memo->ContinuesLine(next); next = next.next()) {
    line.pieces.emplace_back(next.position(), line.text.size());
    line.text += next.text();
  }
  line.last = next.isValid() ? next.blockNumber() - 1 : block.document()->blockCount() - 1;
  return line;
}

}  // namespace

SheetFinder::SheetFinder(TMemo* memo, Sheets sheets, QObject* parent)
    : QObject(parent), memo_(memo), sheets_(std::move(sheets)) {
  connect(memo_->document(), &QTextDocument::contentsChange, this, [this] { DocumentChanged(); });
}

SheetFinder::~SheetFinder() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    if (running_) running_->store(true);
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void SheetFinder::Find(const QString& needle, From from) {
  Cancel();
  pattern_ = SearchPattern(View(needle));
  if (pattern_.Empty()) {
    Finish(Outcome::Stopped);
    return;
  }
  forward_ = from != From::Previous;
  origin_ = sheets_.shown();
  const std::int32_t count = sheets_.count();
  order_.clear();
  next_ = 0;
  if (origin_ >= 0 && origin_ < count) {
    for (std::int32_t i = 1; i < count; ++i)
      order_.push_back(forward_ ? (origin_ + i) % count : (origin_ - i + count) % count);
  } else {
    for (std::int32_t i = 0; i < count; ++i) order_.push_back(forward_ ? i : count - 1 - i);
  }
  const QTextCursor cursor = memo_->textCursor();
  int position = cursor.selectionStart();
  if (from == From::Next && cursor.hasSelection()) ++position;
  StartScan(Stage::Shown, position);
}

void SheetFinder::Cancel() {
  ++generation_;
  stage_ = Stage::Idle;
  if (running_) running_->store(true);
}

void SheetFinder::StartScan(Stage stage, int position) {
  stage_ = stage;
  QTextDocument* document = memo_->document();
  position = std::clamp(position, 0, std::max(0, document->characterCount() - 1));
  const QTextBlock block = document->findBlock(position);
  const Line line = LineOf(memo_, block);
  block_ = line.first;
  lineLimit_ = line.ToLine(position);
  ScanSlice();
}

void SheetFinder::ScanSlice() {
  QElapsedTimer clock;
  clock.start();
  QTextDocument* document = memo_->document();
  for (;;) {
    if (forward_ ? block_ >= document->blockCount() : block_ < 0) break;
    const Line line = LineOf(memo_, document->findBlockByNumber(block_));
    const SearchMatch match = forward_ ? pattern_.FirstInUtf16(View(line.text), lineLimit_.value_or(0))
                                       : pattern_.LastInUtf16(View(line.text), lineLimit_.value_or(SearchMatch::npos));
    if (match.Found()) {
      QTextCursor cursor(document);
      cursor.setPosition(line.ToDocument(match.begin, false));
      cursor.setPosition(line.ToDocument(match.end, true), QTextCursor::KeepAnchor);
      memo_->setTextCursor(cursor);
      memo_->ensureCursorVisible();
      Finish(Outcome::Found);
      return;
    }
    block_ = forward_ ? line.last + 1 : line.first - 1;
    lineLimit_.reset();
    if (clock.elapsed() >= kSliceMs) {
      const std::uint64_t generation = generation_;
      QTimer::singleShot(0, this, [this, generation] {
        if (generation == generation_) ScanSlice();
      });
      return;
    }
  }
  // This sheet holds no (further) match.
  if (stage_ == Stage::Wrapped) {
    Finish(Outcome::NotFound);
    return;
  }
  FilesFrom(next_);
}

void SheetFinder::FilesFrom(std::size_t first) {
  next_ = first;
  if (next_ >= order_.size()) {
    // Round the end, back to the sheet the search began in.
    if (sheets_.shown() != origin_) {
      Finish(Outcome::NotFound);
      return;
    }
    StartScan(Stage::Wrapped, forward_ ? 0 : memo_->document()->characterCount() - 1);
    return;
  }
  stage_ = Stage::Files;
  Job job{generation_, pattern_, {}, std::make_shared<std::atomic<bool>>(false)};
  try {
    job.paths.reserve(order_.size() - next_);
    for (std::size_t i = next_; i < order_.size(); ++i) job.paths.push_back(sheets_.path(order_[i]));
  } catch (...) {
    // No folder to search (another user's): reached from a keystroke or a
    // timer, so it goes to the window, never out of the event loop.
    Fail(std::current_exception());
    return;
  }
  Submit(std::move(job));
}

void SheetFinder::FilesDone(std::uint64_t generation, int index, const std::exception_ptr& failure) {
  if (generation != generation_ || stage_ != Stage::Files) return;
  if (failure) {
    Fail(failure);
    return;
  }
  if (index < 0) {
    FilesFrom(order_.size());
    return;
  }
  SwitchTo(next_ + static_cast<std::size_t>(index));
}

void SheetFinder::SwitchTo(std::size_t index) {
  // A switch is a handler's work: it waits for any handler or box to end.
  if (TApplication::Busy()) {
    const std::uint64_t generation = generation_;
    TApplication::WhenIdle(this, [this, generation, index] {
      if (generation == generation_) SwitchTo(index);
    });
    return;
  }
  const std::int32_t sheet = order_[index];
  next_ = index + 1;
  if (sheet >= sheets_.count()) {
    Finish(Outcome::Stopped);
    return;
  }
  switching_ = true;
  const bool switched = sheets_.switchTo(sheet);
  switching_ = false;
  if (!switched) {
    Finish(Outcome::Stopped);
    return;
  }
  // The file held a match, so the editor should; if not (the file changed
  // meanwhile), the search goes on with the next sheet.
  StartScan(Stage::Switched, forward_ ? 0 : memo_->document()->characterCount() - 1);
}

void SheetFinder::Finish(Outcome outcome) {
  ++generation_;
  stage_ = Stage::Idle;
  if (running_) running_->store(true);
  if (OnDone) OnDone(outcome);
}

void SheetFinder::Fail(std::exception_ptr failure) {
  failure_ = std::move(failure);
  Finish(Outcome::Failed);
}

// The user changed the text or the sheet while a search ran: its places no
// longer hold.
void SheetFinder::DocumentChanged() {
  if (switching_ || stage_ == Stage::Idle) return;
  Finish(Outcome::Stopped);
}

void SheetFinder::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    running_ = job.cancel;
    job_ = std::move(job);
    if (!worker_.joinable()) worker_ = std::thread([this] { RunWorker(); });
  }
  wake_.notify_all();
}

void SheetFinder::RunWorker() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
    if (quit_) return;
    Job job = std::move(*job_);
    job_.reset();
    lock.unlock();
    int index = -1;
    std::exception_ptr failure;
    try {
      index = FirstSheetWithMatch(job.pattern, job.paths, *job.cancel);
    } catch (...) {
      // No memory for a file's text: the window tells, as a store's failure
      // is told; out of this thread it would end the program.
      failure = std::current_exception();
    }
    if (!job.cancel->load()) {
      const std::uint64_t generation = job.generation;
      QMetaObject::invokeMethod(
          this, [this, generation, index, failure] { FilesDone(generation, index, failure); },
          Qt::QueuedConnection);
    }
    job = {};
    lock.lock();
  }
}
