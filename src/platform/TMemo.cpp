#include "TMemo.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "contrast.h"
#include "memo_text.h"

namespace {
// QString holds at most 2^31 - 1 UTF-16 units; leave room for the escapes.
constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
// A block (one line of the text) this long wraps into hundreds of lines.
constexpr int kLongBlock = 16 * 1024;

bool IsLong(const QTextBlock& block) { return block.isValid() && block.length() >= kLongBlock; }

// A large text makes large buffers: the text itself in three forms, and Qt's
// glyph arrays for a long line (some 36 bytes a character). glibc hands every
// block above 32 MiB, and any free memory above 2 x that at the top of the
// heap, back to the system at once, so each switch, layout and keystroke
// started on fresh pages, and their page faults cost more than the work:
// bench_tabs ran 1.5 to 3 times slower. Such blocks now stay in the heap for
// reuse, at the price of up to 64 MiB kept after a large sheet is gone.
void KeepLargeBuffersForReuse() {
#ifdef __GLIBC__
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    return true;
  }();
  (void)once;
#endif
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

}  // namespace

TMemo::TMemo(QWidget* parent) : TControl<QPlainTextEdit>(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setBackgroundVisible(false);
  // Tab moves on to the next control, as the original editor's did.
  setTabChangesFocus(true);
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

std::string TMemoLines::Text() const { return MemoBytesFromText(owner_.document()->toRawText()); }

void TMemoLines::SetText(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) throw EMemoCapacity();
  owner_.setPlainText(MemoTextFromBytes(bytes));
  owner_.document()->setModified(false);
}

void TMemoLines::Clear() {
  owner_.clear();
  owner_.document()->setModified(false);
}

int TMemoLines::Count() const { return owner_.document()->blockCount(); }
