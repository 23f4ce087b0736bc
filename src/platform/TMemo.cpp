#include "TMemo.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include "memo_text.h"

namespace {
// QString holds at most 2^31 - 1 UTF-16 units; leave room for the escapes.
constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
}  // namespace

TMemo::TMemo(QWidget* parent) : TControl<QPlainTextEdit>(parent) {
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setBackgroundVisible(false);
}

void TMemo::FontChanged() {
  QPalette pal = palette();
  pal.setColor(QPalette::Text, Font.ToQColor());
  setPalette(pal);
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
