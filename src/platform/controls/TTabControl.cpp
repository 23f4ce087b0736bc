#include "TTabControl.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionTab>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QToolTip>
#include <algorithm>
#include <utility>

#include "TApplication.h"

namespace {

// Room above the top row, where a selected tab may rise, and beside the rows.
constexpr int kStripTop = 2;
constexpr int kSideMargin = 2;
// The page stays this far below the last tab row, clear of the frame's top edge.
constexpr int kPageBelowRows = 4;
// Bounds the sizes so that row arithmetic on many tabs never overflows an int.
constexpr int kMaxTabSize = 4096;
constexpr qint64 kMaxCoordinate = QWIDGETSIZE_MAX;

int ClampCoordinate(qint64 value) {
  return static_cast<int>(std::clamp<qint64>(value, -kMaxCoordinate, kMaxCoordinate));
}

TTabControl::Listener& TheListener() {
  static TTabControl::Listener listener;
  return listener;
}

}  // namespace

int TTabStrings::Count() const { return static_cast<int>(owner_.captions_.size()); }

void TTabStrings::Add(const QString& caption) {
  owner_.captions_.append(caption);
  // The first tab is selected by itself, so a strip is never without a
  // shown sheet once it has one.
  if (owner_.captions_.size() == 1) owner_.tabIndex_ = 0;
  owner_.Relayout();
  owner_.CountChanged(Count() - 1);
}

void TTabStrings::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  owner_.captions_.removeAt(index);
  int& selected = owner_.tabIndex_;
  // The selected tab itself is gone: nothing is selected until the program
  // selects again (Close does at once), so no sheet is taken as shown by
  // mistake.
  if (index == selected)
    selected = -1;
  else if (index < selected)
    --selected;
  owner_.Relayout();
  owner_.CountChanged(Count() + 1);
}

QString TTabStrings::operator[](int index) const {
  if (index < 0 || index >= Count()) return {};
  return owner_.captions_.at(index);
}

TTabControl::TTabControl(QWidget* parent) : QWidget(parent) {
  // Arrow keys act only while the strip itself has the focus, which Tab
  // gives it; a click leaves the focus with the page.
  setFocusPolicy(Qt::TabFocus);
}

void TTabControl::SetListener(Listener listener) { TheListener() = std::move(listener); }

void TTabControl::SelectionChanged(int previous) {
  if (const auto& changed = TheListener().selectionChanged) changed(*this, previous, tabIndex_);
}

void TTabControl::CountChanged(int previousCount) {
  if (const auto& changed = TheListener().countChanged) changed(*this, previousCount);
}

void TTabControl::SetTabIndex(int index) {
  if (index < 0 || index >= Tabs.Count()) index = -1;
  if (index == tabIndex_) return;
  const int previous = tabIndex_;
  tabIndex_ = index;
  update();
  SelectionChanged(previous);
}

void TTabControl::UserSelectAdjacent(int step) {
  const int count = Tabs.Count();
  if (count < 2) return;
  const int from = tabIndex_ < 0 ? 0 : tabIndex_;
  UserSelect(((from + step) % count + count) % count);
}

void TTabControl::SetTabHeight(int height) {
  height = std::clamp(height, 0, kMaxTabSize);
  if (height == tabHeight_) return;
  tabHeight_ = height;
  updateGeometry();
  Relayout();
}

void TTabControl::SetTabWidth(int width) {
  width = std::clamp(width, 0, kMaxTabSize);
  if (width == tabWidth_) return;
  tabWidth_ = width;
  updateGeometry();
  Relayout();
}

void TTabControl::SetPage(QWidget* page, QMargins margins) {
  page_ = page;
  pageMargins_ = margins;
  if (page && page->parentWidget() != this) {
    page->setParent(this);
    page->show();
  }
  Relayout();
}

int TTabControl::LayoutTabWidth() const {
  // A zero width still gives each tab a place of its own.
  return std::max(1, tabWidth_);
}

int TTabControl::TabsPerRow() const {
  return std::max(1, (width() - 2 * kSideMargin) / LayoutTabWidth());
}

int TTabControl::RowCount() const {
  const qint64 count = Tabs.Count();
  const qint64 perRow = TabsPerRow();
  return static_cast<int>((count + perRow - 1) / perRow);
}

int TTabControl::SelectedRow() const { return tabIndex_ < 0 ? 0 : tabIndex_ / TabsPerRow(); }

QRect TTabControl::DisplayRect() const {
  const int top = ClampCoordinate(kStripTop + qint64{RowCount()} * tabHeight_);
  return QRect(0, top, width(), std::max(0, height() - top));
}

TTabControl::TabPlace TTabControl::PlaceOf(int index) const {
  const int perRow = TabsPerRow();
  const int rows = RowCount();
  const int logicalRow = index / perRow;
  // The rows turn round like a drum, so that the selected row lies next to the
  // page and the others keep their order above it.
  const int row = (logicalRow - SelectedRow() + rows) % rows;
  const qint64 x = kSideMargin + qint64{index % perRow} * LayoutTabWidth();
  const qint64 y = kStripTop + qint64{rows - 1 - row} * tabHeight_;
  return {row, QRect(ClampCoordinate(x), ClampCoordinate(y), LayoutTabWidth(), tabHeight_)};
}

QRect TTabControl::TabRect(int index) const { return PlaceOf(index).rect; }

int TTabControl::TabAt(QPoint pos) const {
  const int rows = RowCount();
  if (rows == 0 || tabHeight_ == 0 || pos.x() < kSideMargin || pos.y() < kStripTop) return -1;
  const qint64 fromTop = (pos.y() - kStripTop) / tabHeight_;
  if (fromTop >= rows) return -1;
  const qint64 column = (pos.x() - kSideMargin) / LayoutTabWidth();
  const int perRow = TabsPerRow();
  if (column >= perRow) return -1;
  const qint64 row = rows - 1 - fromTop;
  const qint64 logicalRow = (row + SelectedRow()) % rows;
  const qint64 index = logicalRow * perRow + column;
  return index < Tabs.Count() ? static_cast<int>(index) : -1;
}

void TTabControl::UserSelect(int index) {
  if (index < 0 || index >= Tabs.Count() || index == tabIndex_) return;
  const int previous = tabIndex_;
  tabIndex_ = index;
  update();
  SelectionChanged(previous);
  // A copy, since the handler may replace OnChange while it runs.
  const auto handler = OnChange;
  if (handler) TApplication::Dispatch(handler);
}

void TTabControl::Relayout() {
  if (page_) {
    const qint64 rowsEnd = qint64{DisplayRect().top()} + kPageBelowRows;
    const qint64 top = std::max<qint64>(pageMargins_.top(), rowsEnd);
    const qint64 w = qint64{width()} - pageMargins_.left() - pageMargins_.right();
    const qint64 h = qint64{height()} - top - pageMargins_.bottom();
    page_->setGeometry(pageMargins_.left(), ClampCoordinate(top), ClampCoordinate(std::max<qint64>(0, w)),
                       ClampCoordinate(std::max<qint64>(0, h)));
  }
  update();
}

QSize TTabControl::sizeHint() const {
  return QSize(2 * kSideMargin + LayoutTabWidth(), kStripTop + tabHeight_ + 8);
}

QSize TTabControl::minimumSizeHint() const { return QSize(0, 0); }

void TTabControl::DrawFrame(QPainter& painter) const {
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  frame.shape = QTabBar::RoundedNorth;
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
  const QRect strip(0, kStripTop, width(), DisplayRect().top() - kStripTop);
  frame.tabBarSize = strip.size();
  frame.tabBarRect = strip;
  if (tabIndex_ >= 0) frame.selectedTabRect = TabRect(tabIndex_);
  // The frame's top edge runs under the row next to the page, as in a tab widget.
  const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
  frame.rect = DisplayRect().adjusted(0, -std::min(overlap, tabHeight_), 0, 0);
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &painter, this);
}

void TTabControl::DrawTab(QPainter& painter, int index, int row) const {
  const int perRow = TabsPerRow();
  const int column = index % perRow;
  const bool lastInRow = column == perRow - 1 || index == Tabs.Count() - 1;
  const bool selected = index == tabIndex_;

  QStyleOptionTab tab;
  tab.initFrom(this);
  tab.state &= ~QStyle::State_HasFocus;
  if (selected) tab.state |= QStyle::State_Selected;
  tab.shape = QTabBar::RoundedNorth;
  tab.rect = TabRect(index);
  tab.row = row;
  tab.text = captions_.at(index);
  if (column == 0 && lastInRow)
    tab.position = QStyleOptionTab::OnlyOneTab;
  else if (column == 0)
    tab.position = QStyleOptionTab::Beginning;
  else if (lastInRow)
    tab.position = QStyleOptionTab::End;
  else
    tab.position = QStyleOptionTab::Middle;
  if (tabIndex_ == index + 1 && !lastInRow)
    tab.selectedPosition = QStyleOptionTab::NextIsSelected;
  else if (tabIndex_ == index - 1 && column > 0)
    tab.selectedPosition = QStyleOptionTab::PreviousIsSelected;
  else
    tab.selectedPosition = QStyleOptionTab::NotAdjacent;

  painter.save();
  // Styles draw a tab's outline past its right edge onto the next tab's, and a
  // selected tab down over the frame's top edge; everything else stays in the tab.
  const int overlap = lastInRow ? 0 : style()->pixelMetric(QStyle::PM_TabBarTabOverlap, &tab, this);
  const int below = selected ? style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &tab, this) : 0;
  painter.setClipRect(tab.rect.adjusted(0, 0, overlap, below));
  style()->drawControl(QStyle::CE_TabBarTabShape, &tab, &painter, this);

  // The label keeps clear of a padding meant for tabs sized to their text; a
  // fixed-width tab gives its caption the whole width, centred and clipped.
  QStyleOptionTab label = tab;
  const int padding = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &tab, this) / 2;
  label.rect.adjust(-padding, 0, padding, 0);
  painter.setClipRect(tab.rect);
  style()->drawControl(QStyle::CE_TabBarTabLabel, &label, &painter, this);

  if (selected && hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = tab.rect.adjusted(3, 3, -3, -1);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
  painter.restore();
}

void TTabControl::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect dirty = event->rect();
  DrawFrame(painter);

  const int rows = RowCount();
  if (rows == 0 || tabHeight_ == 0) return;
  // Only the rows and columns the dirty rectangle touches, so thousands of
  // tabs paint as fast as a few.
  const int perRow = TabsPerRow();
  const int width = LayoutTabWidth();
  const qint64 firstFromTop = std::max<qint64>(0, (qint64{dirty.top()} - kStripTop) / tabHeight_);
  const qint64 lastFromTop = std::min<qint64>(rows - 1, (qint64{dirty.bottom()} - kStripTop) / tabHeight_ + 1);
  const qint64 firstColumn = std::max<qint64>(0, (qint64{dirty.left()} - kSideMargin) / width - 1);
  const qint64 lastColumn = std::min<qint64>(perRow - 1, (qint64{dirty.right()} - kSideMargin) / width + 1);
  int selectedRow = -1;
  for (qint64 fromTop = firstFromTop; fromTop <= lastFromTop; ++fromTop) {
    const int row = static_cast<int>(rows - 1 - fromTop);
    const qint64 logicalRow = (row + SelectedRow()) % rows;
    for (qint64 column = firstColumn; column <= lastColumn; ++column) {
      const qint64 index = logicalRow * perRow + column;
      if (index >= Tabs.Count()) break;
      // The selected tab goes last, over its neighbours and the frame.
      if (index == tabIndex_) {
        selectedRow = row;
        continue;
      }
      DrawTab(painter, static_cast<int>(index), row);
    }
  }
  if (selectedRow >= 0) DrawTab(painter, tabIndex_, selectedRow);
}

void TTabControl::mousePressEvent(QMouseEvent* event) {
  // Taken whole, so that a press on the strip never reaches the panel below.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const int index = TabAt(event->position().toPoint());
  if (index < 0) return;
  // Typing goes on in the page of the chosen tab.
  if (page_) page_->setFocus(Qt::MouseFocusReason);
  UserSelect(index);
}

void TTabControl::keyPressEvent(QKeyEvent* event) {
  // A key the page left unused comes up to here; only the strip's own focus counts.
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
      if (tabIndex_ > 0) UserSelect(tabIndex_ - 1);
      event->accept();
      return;
    case Qt::Key_Right:
    case Qt::Key_Down:
      if (tabIndex_ < Tabs.Count() - 1) UserSelect(tabIndex_ + 1);
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void TTabControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TTabControl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) Relayout();
}

bool TTabControl::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && TabAt(static_cast<QHelpEvent*>(event)->pos()) < 0) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  return QWidget::event(event);
}

void TTabControl::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // After the strip's own focus event, which Qt sends once this returns.
  QMetaObject::invokeMethod(
      this, [this] { if (const auto& focused = TheListener().focused) focused(*this); }, Qt::QueuedConnection);
}
