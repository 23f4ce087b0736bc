#include "TMemo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <new>

#include "TApplication.h"
#include "contrast.h"
#include "heap.h"
#include "memo_text.h"
#include "shown_breaks.h"

namespace {
// QString holds at most 2^31 - 1 UTF-16 units; leave room for the escapes.
constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
// A block this long wraps into dozens of lines.
constexpr int kLongBlock = 4 * 1024;
// A text this long leaves buffers worth handing back after its load.
constexpr qsizetype kTrimAfterLength = 1024 * 1024;

// Qt lays out, shapes and after every keystroke lays out again a whole block
// at once: for a line of megabytes that is seconds. So a line longer than
// this is held as several blocks, cut where it would wrap anyway, each block
// after a cut marked in its block format. The mark belongs to the break
// before the block: it goes when that break is deleted, and undo brings both
// back. Breaks the user types or pastes are made without it.
constexpr qsizetype kPieceLength = 8 * 1024;
constexpr int kCutProperty = QTextFormat::UserProperty + 0x100;

// Qt keeps two tree nodes, a format and a layout handle for every block, and
// builds them at some 6 us a block: a text of millions of lines would take
// half a minute to show and a hundred bytes a line. Such a text shares its
// blocks among short lines, joined by line separators, which the editor
// shows, moves over and deletes as breaks, and which are stored as CR LF.
// Ordinary notes keep a block per line.
constexpr qsizetype kGroupAboveLines = 64 * 1024;
constexpr qsizetype kGroupLength = 1024;

qsizetype GroupLengthFor(std::string_view bytes) {
  if (bytes.size() <= static_cast<std::size_t>(kGroupAboveLines)) return 0;
  const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
  return lines > kGroupAboveLines ? kGroupLength : 0;
}

bool IsCut(const QTextBlock& block) { return block.blockFormat().boolProperty(kCutProperty); }

bool IsLong(const QTextBlock& block) { return block.isValid() && block.length() >= kLongBlock; }

// Before the window is first shown nothing is there to reuse the buffers the
// load freed (the file's bytes, the text as one string: three times the
// file): they go back to the system rather than stay in the heap.
void ReturnFreedMemoryAtStart(qsizetype textLength) {
  if (textLength >= kTrimAfterLength) ReturnFreedMemory();
}

// Frees the glyphs a layout kept and leaves its lines. A layout without its
// cache frees its glyphs at the end of every draw; a clip far above the first
// line makes that draw paint nothing.
void ReleaseGlyphs(QTextLayout& layout) {
  layout.setCacheEnabled(false);
  if (layout.lineCount() == 0) return;  // never laid out: nothing kept
  static QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&pixel);
  layout.draw(&painter, QPointF(0, 0), {}, QRectF(0, -1e6, 1, 1));
}

// A large text that leaves the editor frees its blocks and layouts in pieces
// the heap keeps for reuse: after a 10 MB sheet was shown and left, about
// 3 MB more stay resident for the rest of the day. Once the event loop has
// finished with the old text, they go back to the system.
void ReturnFreedMemoryLater(QObject* context, qsizetype leavingLength) {
  if (leavingLength >= kTrimAfterLength) QTimer::singleShot(0, context, [] { ReturnFreedMemory(); });
}

}  // namespace

TMemo::TMemo(QWidget* parent) : TControl<QPlainTextEdit>(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setBackgroundVisible(false);
  // Tab moves on to the next control, so the keyboard reaches the switches
  // and buttons; a note needing a tab character gets it by paste.
  setTabChangesFocus(true);
  // An editor is what makes large buffers; the benchmarks' windows too.
  KeepLargeBuffersForReuse();
}

void TMemo::paintEvent(QPaintEvent* event) {
  KeepLongBlockLayouts();
  QPlainTextEdit::paintEvent(event);
}

// Qt lays out a block whole, and frees the shaped glyphs right after; every
// later paint, cursor blink or cursor move in that block then itemizes and
// shapes its whole text again, which for a line of 1 MiB takes most of a
// second. So the glyphs of long blocks are kept while they matter: the blocks
// on screen, the cursor's block, and the last block (which the scroll bar
// measures). A long block that drops out of that set gives its glyphs back
// and keeps its lines, so the memory stays bounded however far the user
// scrolls, and nothing is laid out again.
void TMemo::KeepLongBlockLayouts() {
  QList<QTextBlock> keep;
  auto consider = [&keep](const QTextBlock& block) {
    if (!IsLong(block) || keep.contains(block)) return;
    block.layout()->setCacheEnabled(true);
    keep.append(block);
  };
  const qreal bottom = viewport()->rect().bottom();
  QTextBlock block = firstVisibleBlock();
  qreal top = block.isValid() ? blockBoundingGeometry(block).translated(contentOffset()).top() : bottom + 1;
  while (block.isValid() && top <= bottom) {
    consider(block);
    top += blockBoundingRect(block).height();
    block = block.next();
  }
  consider(textCursor().block());
  consider(document()->lastBlock());
  for (const QTextBlock& kept : std::as_const(keptLayouts_)) {
    // A block handle outlives edits; one that now names a short block is left alone.
    if (!IsLong(kept) || keep.contains(kept)) continue;
    ReleaseGlyphs(*kept.layout());
  }
  keptLayouts_ = std::move(keep);
}

void TMemo::FontChanged() { ApplyTextColor(); }

void TMemo::ApplyTextColor() {
  if (applyingColor_) return;
  applyingColor_ = true;
  const QPalette theme = QApplication::palette(this);
  QPalette pal = palette();
  pal.setColor(QPalette::Text, ReadableTextColor(Font.ToQColor(), pal.color(QPalette::Base), theme.color(QPalette::Text)));
  setPalette(pal);
  applyingColor_ = false;
}

void TMemo::changeEvent(QEvent* event) {
  TControl<QPlainTextEdit>::changeEvent(event);
  // A theme change brings another background.
  if (event->type() == QEvent::PaletteChange) ApplyTextColor();
}

// Qt keeps the resize events of a hidden widget until it is shown, and a
// change of the editor's width then makes a QTextLayout for every block of
// the text (some 300 bytes each: 36 MiB for a sheet of 125,000 lines), where
// a text put in at its final width is laid out only as far as it is drawn.
// So a text that comes before the first show gets the sizes of the window,
// its controls and the editor delivered first, from the window down.
void TMemo::SettleSizeBeforeText() {
  if (isVisible()) return;
  QList<QWidget*> chain;
  for (QWidget* w = viewport(); w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) chain.prepend(w);
  for (QWidget* w : std::as_const(chain)) {
    if (!w->testAttribute(Qt::WA_PendingResizeEvent)) continue;
    w->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent resize(w->size(), QSize());
    QCoreApplication::sendEvent(w, &resize);
  }
}

// Shows a text made by MemoTextFromBytes and marks its cuts.
void TMemo::ShowText(QString text, const std::vector<qsizetype>& continuations) {
  const bool beforeFirstShow = !isVisible();
  SettleSizeBeforeText();
  const qsizetype length = text.size();
  const qsizetype leaving = document()->characterCount();
  setPlainText(text);
  text = QString();  // the document holds its own copy
  hasCuts_ = !continuations.empty();
  QTextDocument* doc = document();
  if (hasCuts_) {
    doc->setUndoRedoEnabled(false);  // part of the load, nothing to undo
    QTextBlockFormat cut;
    cut.setProperty(kCutProperty, true);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (qsizetype n : continuations) {
      cursor.setPosition(doc->findBlockByNumber(static_cast<int>(n)).position());
      cursor.setBlockFormat(cut);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
  }
  doc->setModified(false);
  if (beforeFirstShow) ReturnFreedMemoryAtStart(length);
  else ReturnFreedMemoryLater(this, leaving);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
  // Qt gives a typed break the block format of the block it splits, which
  // may be a cut mark: this break is the user's own.
  if (hasCuts_ && !isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator)) {
    QTextCursor cursor = textCursor();
    cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
    setTextCursor(cursor);
    ensureCursorVisible();
    event->accept();
    return;
  }
  // A cut is no character of the text: Backspace and Delete next to one take
  // the character beyond it, as they would at a wrap.
  const bool back = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
  const bool forward = event->matches(QKeySequence::Delete);
  if (hasCuts_ && !isReadOnly() && (back || forward)) {
    QTextCursor cursor = textCursor();
    const QTextBlock next = cursor.block().next();
    if (!cursor.hasSelection() && (back ? cursor.atBlockStart() && IsCut(cursor.block())
                                        : cursor.atBlockEnd() && next.isValid() && IsCut(next))) {
      cursor.beginEditBlock();
      for (int i = 0; i < 2; ++i) back ? cursor.deletePreviousChar() : cursor.deleteChar();
      cursor.endEditBlock();
      setTextCursor(cursor);
      ensureCursorVisible();
      event->accept();
      return;
    }
  }
  QPlainTextEdit::keyPressEvent(event);
}

// Inserts text with its breaks as breaks of the user's own (see keyPressEvent).
void TMemo::InsertLines(QTextCursor& cursor, QStringView text) {
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    // A line separator stays in the line, as Qt's own insertText keeps it.
    if (c != u'\n' && c != u'\r' && (!ShownAsBreak(c) || c == kLineSeparator)) continue;
    cursor.insertText(text.sliced(from, i - from).toString());
    cursor.insertBlock(QTextBlockFormat(), cursor.charFormat());
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    from = i + 1;
  }
  cursor.insertText(text.sliced(from).toString());
}

void TMemo::insertFromMimeData(const QMimeData* source) {
  if (!hasCuts_ || isReadOnly() || source == nullptr || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  InsertLines(cursor, source->text());
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

// The selection as Qt copies it (breaks as "\n", no-break spaces as spaces),
// without the cuts.
QMimeData* TMemo::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  if (!hasCuts_ || !cursor.hasSelection()) return QPlainTextEdit::createMimeDataFromSelection();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  const QString selected = cursor.selectedText();
  QString text;
  text.reserve(selected.size());
  qsizetype from = 0;
  for (QTextBlock b = document()->findBlock(start).next(); b.isValid() && b.position() <= end; b = b.next()) {
    if (!IsCut(b)) continue;
    const qsizetype at = b.position() - 1 - start;
    text += QStringView(selected).sliced(from, at - from);
    from = at + 1;
  }
  text += QStringView(selected).sliced(from);
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (ShownAsBreak(u)) c = u'\n';
    else if (u == 0xA0) c = u' ';
  }
  auto* data = new QMimeData;
  data->setText(text);
  return data;
}

namespace {
// The editor's raw text as file bytes, leaving out the block breaks that only
// cut a long line into pieces.
std::string BytesWithoutCuts(const QString& raw, const std::vector<qsizetype>& cuts) {
  if (cuts.empty()) return MemoBytesFromText(raw);
  std::string bytes;
  qsizetype from = 0;
  for (qsizetype cut : cuts) {
    AppendMemoBytes(QStringView(raw).sliced(from, cut - from), bytes);
    from = cut + 1;
  }
  AppendMemoBytes(QStringView(raw).sliced(from), bytes);
  return bytes;
}

// Appends the positions of the breaks in [from, to) that are cuts. A cut's
// mark sits on the block after its break.
void CollectCuts(const QTextDocument* doc, qsizetype from, qsizetype to, std::vector<qsizetype>& cuts) {
  QTextBlock block = doc->findBlock(static_cast<int>(from));
  if (!block.isValid()) return;
  // Counted along rather than asked of each block: a block's position is a
  // walk down the document's tree.
  qsizetype next = block.position() + block.length();
  for (block = block.next(); block.isValid() && next - 1 < to; block = block.next()) {
    if (IsCut(block)) cuts.push_back(next - 1);
    next += block.length();
  }
}

// The raw text of a document: its characters without the last block's break.
qsizetype RawLength(const QTextDocument* doc) { return doc->characterCount() - 1; }

// A text up to this long is copied at once, in about as long as one slice
// takes. Block by block, through Qt's public calls (each block's text is a
// walk down the document's tree), a copy takes ten times as long as Qt's copy
// of the whole text, which cannot be split.
constexpr qsizetype kSlicedFrom = 1024 * 1024;
// A slice copies lines for this long, looking at the clock every few lines.
constexpr qint64 kSliceNs = 2'000'000;
constexpr int kLinesBetweenClockLooks = 16;
// Edits that keep landing in the part already copied (a key held down near
// the start of a large text) could put the store off for as long as they go
// on: once the copy has had to go back and is this old, the rest is copied
// at once.
constexpr qint64 kPatienceMs = 250;
}  // namespace

// The document's raw text [0, raw_.size()) as it stands now, and the cuts
// among its breaks; the rest is read later, as it will stand then. The copy
// goes block by block: a cursor's range would lay out every block it ends in.
class TMemo::SlicedSnapshot {
 public:
  SlicedSnapshot(TMemo& memo, std::function<void(std::function<std::string()>)> done)
      : memo_(memo), done_(std::move(done)), id_(++lastId_) {
    const qsizetype length = RawLength(memo_.document());
    raw_.reserve(length + length / 16);  // room for typing while the copy goes on
    age_.start();
    watch_ = QObject::connect(memo_.document(), &QTextDocument::contentsChange, &memo_,
                              [this](int position, int, int) { Changed(position); });
  }
  ~SlicedSnapshot() { QObject::disconnect(watch_); }
  SlicedSnapshot(const SlicedSnapshot&) = delete;
  SlicedSnapshot& operator=(const SlicedSnapshot&) = delete;

  std::uint64_t Id() const { return id_; }

  // Copies for a slice's time; returns whether the whole text is copied.
  bool CopySlice() {
    const QTextDocument* doc = memo_.document();
    if (copiedAgain_ && age_.hasExpired(kPatienceMs)) {
      raw_ = doc->toRawText();
      cuts_.clear();
      if (memo_.HasCuts()) CollectCuts(doc, 0, raw_.size(), cuts_);
      return true;
    }
    QElapsedTimer slice;
    slice.start();
    // raw_ ends where a block starts: after a break, or empty.
    QTextBlock block = doc->findBlock(static_cast<int>(raw_.size()));
    for (int n = 1;; ++n) {
      raw_ += block.text();
      const QTextBlock next = block.next();
      if (!next.isValid()) return true;  // the last block has no break of its own
      raw_ += QChar::ParagraphSeparator;
      if (memo_.HasCuts() && IsCut(next)) cuts_.push_back(raw_.size() - 1);
      block = next;
      if (n % kLinesBetweenClockLooks == 0 && slice.nsecsElapsed() >= kSliceNs) return false;
    }
  }

  void Finish() {
    QObject::disconnect(watch_);
    done_([raw = std::move(raw_), cuts = std::move(cuts_)] { return BytesWithoutCuts(raw, cuts); });
  }

 private:
  // An edit at `position` leaves the characters before it as they were. The
  // copy goes back to the start of the block that holds the character before
  // it: the edit may have changed whether the break before `position` is a
  // cut (the mark sits on the block after the break).
  void Changed(int position) {
    const int before = std::max(0, position - 1);
    if (before >= raw_.size()) return;
    const qsizetype keep = memo_.document()->findBlock(before).position();
    raw_.truncate(keep);
    cuts_.erase(std::lower_bound(cuts_.begin(), cuts_.end(), keep), cuts_.end());
    copiedAgain_ = true;
  }

  TMemo& memo_;
  std::function<void(std::function<std::string()>)> done_;
  std::uint64_t id_;
  static inline std::uint64_t lastId_ = 0;
  QString raw_;
  std::vector<qsizetype> cuts_;  // ascending, each below raw_.size()
  QMetaObject::Connection watch_;
  QElapsedTimer age_;
  bool copiedAgain_ = false;
};

TMemo::~TMemo() = default;

bool TMemo::ContinuesLine(const QTextBlock& block) const { return hasCuts_ && block.isValid() && IsCut(block); }

void TMemo::ContinueSnapshot() {
  if (!snapshot_) return;
  bool copied = false;
  try {
    copied = snapshot_->CopySlice();
  } catch (const std::bad_alloc&) {
    snapshot_.reset();  // no memory for the copy: the next change tries again
    return;
  }
  if (copied) {
    const std::unique_ptr<SlicedSnapshot> finished = std::move(snapshot_);
    finished->Finish();
    return;
  }
  // On the loop's next turn, so that keys and paints come in between, and
  // never inside a handler or a modal box.
  QTimer::singleShot(0, this, [this, id = snapshot_->Id()] {
    TApplication::WhenIdle(this, [this, id] {
      if (snapshot_ && snapshot_->Id() == id) ContinueSnapshot();
    });
  });
}

std::string TMemoLines::Text() const { return Snapshot()(); }

std::function<std::string()> TMemoLines::Snapshot() const {
  const QTextDocument* doc = owner_.document();
  std::vector<qsizetype> cuts;
  if (owner_.HasCuts()) CollectCuts(doc, 0, RawLength(doc), cuts);
  return [raw = doc->toRawText(), cuts = std::move(cuts)] { return BytesWithoutCuts(raw, cuts); };
}

void TMemoLines::SnapshotInSlices(std::function<void(std::function<std::string()>)> done) {
  CancelSnapshot();
  if (RawLength(owner_.document()) < kSlicedFrom) {
    done(Snapshot());
    return;
  }
  try {
    owner_.snapshot_ = std::make_unique<TMemo::SlicedSnapshot>(owner_, std::move(done));
  } catch (const std::bad_alloc&) {
    return;  // no memory for the copy: the next change tries again
  }
  owner_.ContinueSnapshot();
}

void TMemoLines::CancelSnapshot() { owner_.snapshot_.reset(); }

bool TMemoLines::SnapshotPending() const { return owner_.snapshot_ != nullptr; }

void TMemoLines::SetText(std::string_view bytes) {
  CancelSnapshot();  // that text is gone
  if (bytes.size() > kMaxBytes) throw EMemoCapacity();
  std::vector<qsizetype> continuations;
  QString text = MemoTextFromBytes(bytes, kPieceLength, GroupLengthFor(bytes), continuations);
  owner_.ShowText(std::move(text), continuations);
}

void TMemoLines::SetText(std::string&& bytes) {
  CancelSnapshot();
  if (bytes.size() > kMaxBytes) throw EMemoCapacity();
  std::vector<qsizetype> continuations;
  QString text = MemoTextFromBytes(bytes, kPieceLength, GroupLengthFor(bytes), continuations);
  std::string().swap(bytes);
  owner_.ShowText(std::move(text), continuations);
}

void TMemoLines::Clear() {
  CancelSnapshot();
  const qsizetype leaving = owner_.document()->characterCount();
  owner_.clear();
  ReturnFreedMemoryLater(&owner_, leaving);
  owner_.hasCuts_ = false;
  owner_.document()->setModified(false);
}
