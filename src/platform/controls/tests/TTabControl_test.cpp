// The tab strip: which selections raise OnChange, how tabs wrap into rows and
// turn round, where the page goes, and that thousands of tabs stay drawable.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QTest>
#include <climits>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "TApplication.h"
#include "offscreen_only.h"
#include "TTabControl.h"

namespace {

// The layout these tests pin down: the top row starts 2 pixels below the top
// edge, each row starts 2 pixels in from the left, and a row holds
// (width - 4) / TabWidth tabs.
constexpr int kTop = 2;
constexpr int kLeft = 2;

// A strip in a window of its own, counting OnChange and the TabIndex it sees.
struct Strip {
  // OnChange is attached last, so the tabs added and the first selection made here never show up
  // in seen. The default 100 pixels fit four tabs a row: (100 - 4) / 24 = 4.
  explicit Strip(int count, int selected = 0, QSize size = {100, 150}) {
    window.resize(size);
    tabs = new TTabControl(&window);
    tabs->setGeometry(QRect(QPoint(0, 0), size));
    tabs->SetTabHeight(20);
    for (int i = 0; i < count; ++i) tabs->Tabs.Add(QString::number(i));
    tabs->SetTabIndex(selected);
    tabs->OnChange = [this] { seen.push_back(tabs->TabIndex()); };
  }

  // The centre of the tab in the given column of a row, counted from the page up.
  QPoint Centre(int rowFromPage, int column) const {
    // The height is read back from the control rather than assumed to be 20, so a test that
    // resizes the tabs still hits their centres.
    const int h = tabs->TabHeight();
    const int w = tabs->TabWidth();
    // Rows are measured upwards from the page's top edge. With ten tabs in three rows that edge is
    // at 2 + 3 * 20 = 62, so row 0 has its centre at 62 - 20 + 10 = 52 and row 2 at 62 - 60 + 10 =
    // 12.
    return {kLeft + column * w + w / 2, tabs->DisplayRect().top() - (rowFromPage + 1) * h + h / 2};
  }

  // The window has to be shown and active first: a widget counts as focused only inside the active
  // window.
  void Focus() {
    window.show();
    QApplication::setActiveWindow(&window);
    tabs->setFocus();
  }

  QWidget window;
  // Owned by window as its Qt child and deleted with it, so it must not be deleted separately.
  TTabControl* tabs;
  std::vector<int> seen;  // TabIndex at each OnChange
};

// Paints the strip without needing its window on the screen. The white fill gives unpainted pixels
// a defined value; without it two renders of the same strip could differ.
QImage Render(TTabControl& tabs) {
  QImage image(tabs.size(), QImage::Format_ARGB32);
  image.fill(Qt::white);
  tabs.render(&image);
  return image;
}

TEST(TabStrip, ProgramChangesRaiseNoChange) {
  struct Case {
    const char* name;
    int count;
    int selected;
    std::function<void(TTabControl&)> change;
    // -1 stands for no selected tab.
    int wantIndex;
    int wantCount;
  };
  // A deletion in front of the selection moves the index down with its tab (2 becomes 1 when tab 0
  // goes), while deleting the selected tab selects none instead of passing the selection to a
  // neighbour.
  const std::vector<Case> cases = {
      {"add at the end", 3, 1, [](TTabControl& t) { t.Tabs.Add("3"); }, 1, 4},
      {"first tab of an empty strip is selected", 0, -1, [](TTabControl& t) { t.Tabs.Add("0"); }, 0, 1},
      {"delete before the selected", 4, 2, [](TTabControl& t) { t.Tabs.Delete(0); }, 1, 3},
      {"delete after the selected", 4, 1, [](TTabControl& t) { t.Tabs.Delete(3); }, 1, 3},
      {"delete the selected last tab", 4, 3, [](TTabControl& t) { t.Tabs.Delete(3); }, -1, 3},
      {"delete the selected middle tab", 4, 1, [](TTabControl& t) { t.Tabs.Delete(1); }, -1, 3},
      {"delete the only tab", 1, 0, [](TTabControl& t) { t.Tabs.Delete(0); }, -1, 0},
      {"delete outside the tabs", 4, 2, [](TTabControl& t) { t.Tabs.Delete(4); }, 2, 4},
      {"select another", 4, 0, [](TTabControl& t) { t.SetTabIndex(3); }, 3, 4},
      {"select the selected", 4, 2, [](TTabControl& t) { t.SetTabIndex(2); }, 2, 4},
      {"select outside", 4, 2, [](TTabControl& t) { t.SetTabIndex(4); }, -1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip strip(c.count, c.selected);
    // Stops here if the strip did not start as the row says, since the expected index below would
    // then prove nothing.
    ASSERT_EQ(strip.tabs->TabIndex(), c.selected);
    c.change(*strip.tabs);
    EXPECT_EQ(strip.tabs->TabIndex(), c.wantIndex);
    EXPECT_EQ(strip.tabs->Tabs.Count(), c.wantCount);
    EXPECT_TRUE(strip.seen.empty());
  }
}

// Every change of tabs or selection is told to the listener (assistive
// technology, in the program), the user's before OnChange runs; nothing is
// told for a change that changes nothing.
TEST(TabStrip, ChangesAreToldToTheListener) {
  // One list for the listener's calls and for OnChange, so that comparing it also compares their
  // order.
  std::vector<std::string> told;
  // The listener is shared by all strips rather than set on one, so it is installed before any
  // strip exists and hears those built in the loop below.
  TTabControl::SetListener({
      [&told](TTabControl& t, int previous, int current) {
        // The index is read back during the call, which shows that the selection has already moved
        // when the listener hears of it.
        told.push_back("selected " + std::to_string(previous) + ">" + std::to_string(current) + " at " +
                       std::to_string(t.TabIndex()));
      },
      [&told](TTabControl& t, int previousCount) {
        told.push_back("count " + std::to_string(previousCount) + ">" + std::to_string(t.Tabs.Count()));
      },
      [&told](TTabControl&) { told.push_back("focused"); },
  });
  struct Case {
    const char* name;
    std::function<void(Strip&)> change;
    std::vector<std::string> want;
  };
  // Each row starts from four tabs with tab 1 selected. Deleting that tab is told as a change of
  // count alone, with no "selected" entry, although the selection is lost.
  const std::vector<Case> cases = {
      {"add", [](Strip& s) { s.tabs->Tabs.Add("4"); }, {"count 4>5"}},
      {"delete the selected", [](Strip& s) { s.tabs->Tabs.Delete(1); }, {"count 4>3"}},
      {"delete outside", [](Strip& s) { s.tabs->Tabs.Delete(7); }, {}},
      {"select another", [](Strip& s) { s.tabs->SetTabIndex(3); }, {"selected 1>3 at 3"}},
      {"select the selected", [](Strip& s) { s.tabs->SetTabIndex(1); }, {}},
      {"select none", [](Strip& s) { s.tabs->SetTabIndex(-1); }, {"selected 1>-1 at -1"}},
      {"the user selects, before OnChange",
       [](Strip& s) { s.tabs->UserSelectTab(2); }, {"selected 1>2 at 2", "OnChange at 2"}},
      {"the strip gets the focus, after its focus event",
       [&told](Strip& s) {
         s.Focus();
         EXPECT_TRUE(told.empty()) << "told only once the focus event is through";
         QApplication::processEvents();
       },
       {"focused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip strip(4, 1);
    // Replaces the handler set by Strip, so seen stays empty here and told gets the entry instead.
    strip.tabs->OnChange = [&told, &strip] { told.push_back("OnChange at " + std::to_string(strip.tabs->TabIndex())); };
    // Building the strip has already told the listener about its tabs; only what the change itself
    // causes may remain.
    told.clear();
    c.change(strip);
    EXPECT_EQ(told, c.want);
  }
  // The callbacks hold a reference to told, which ends with this test, so they must be gone before
  // a later test touches a strip.
  TTabControl::SetListener({});
}

TEST(TabStrip, DeleteKeepsTheTabsBefore) {
  struct Case {
    int deleted;
    QStringList want;
  };
  const std::vector<Case> cases = {
      {4, {"0", "1", "2", "3"}},
      {1, {"0", "2", "3", "4"}},
      {0, {"1", "2", "3", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    Strip strip(5);
    strip.tabs->Tabs.Delete(c.deleted);
    QStringList got;
    // Comparing every caption in order, not just the count, shows both which tab went and that the
    // later ones closed the gap.
    for (int i = 0; i < strip.tabs->Tabs.Count(); ++i) got << strip.tabs->Tabs[i];
    EXPECT_EQ(got, c.want);
  }
}

TEST(TabStrip, TabIndexOutsideTheTabsSelectsNone) {
  struct Case {
    int set;
    int want;
  };
  // With five tabs, 4 is the last valid index and 5 the first beyond it. Starting from 2 makes
  // each row a real change, and the two extremes show that the range check holds at the limits of
  // int.
  const std::vector<Case> cases = {{0, 0}, {4, 4}, {5, -1}, {6, -1}, {-1, -1}, {-2, -1}, {INT_MAX, -1}, {INT_MIN, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Strip strip(5, 2);
    strip.tabs->SetTabIndex(c.set);
    EXPECT_EQ(strip.tabs->TabIndex(), c.want);
  }
}

TEST(TabStrip, RowsWrapToTheWidth) {
  struct Case {
    int width;
    int count;
    int wantRows;
  };
  // One pixel decides between 52 and 51: 48 / 24 gives two tabs a row, 47 / 24 only one. Widths
  // with no room for even one tab, such as 3 and 0, still get one a row. No tabs means no rows.
  const std::vector<Case> cases = {
      {100, 0, 0}, {100, 1, 1}, {100, 4, 1}, {100, 5, 2}, {100, 12, 3}, {100, 13, 4},
      {52, 4, 2},  {51, 4, 4},  {28, 3, 3},  {3, 5, 5},   {0, 2, 2},    {680, 30, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.count << " tabs");
    Strip strip(c.count, 0, {c.width, 150});
    EXPECT_EQ(strip.tabs->RowCount(), c.wantRows);
    const QRect display = strip.tabs->DisplayRect();
    // The page area takes what the rows leave. Five tabs at width 100 make two rows, so it starts
    // at 2 + 40 = 42 and is 150 - 42 = 108 high.
    EXPECT_EQ(display, QRect(0, kTop + c.wantRows * 20, c.width, 150 - kTop - c.wantRows * 20));
  }
}

TEST(TabStrip, ClickOnAnotherTabRaisesOneChangeAfterSelecting) {
  // 100 wide: four tabs a row, ten tabs in three rows "0-3", "4-7", "8-9".
  struct Case {
    int selected;
    int rowFromPage;
    int column;
    int want;
  };
  // Row r from the page shows tab row (selected row + r) modulo 3. With tab 9 selected, row 2 from
  // the page is (2 + 2) % 3 = 1, so column 3 there is tab 1 * 4 + 3 = 7.
  const std::vector<Case> cases = {
      {0, 0, 2, 2}, {0, 1, 1, 5}, {0, 2, 1, 9},  // unturned: row 0 next to the page
      {5, 0, 0, 4}, {5, 1, 0, 8}, {5, 2, 3, 3},  // row 1 selected: rows turn by one
      {9, 1, 0, 0}, {9, 2, 3, 7}, {9, 0, 0, 8},  // row 2 selected: rows turn by two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", click row " << c.rowFromPage
                                    << " column " << c.column);
    Strip strip(10, c.selected);
    ASSERT_EQ(strip.tabs->RowCount(), 3);
    QTest::mouseClick(strip.tabs, Qt::LeftButton, {}, strip.Centre(c.rowFromPage, c.column));
    EXPECT_EQ(strip.tabs->TabIndex(), c.want);
    // Exactly one entry, and it holds the new index: the handler ran once, after the selection had
    // moved.
    EXPECT_EQ(strip.seen, std::vector<int>{c.want});
  }
}

// OnChange runs as a button's or panel's handler does, however the user
// selects: busy meanwhile, so work waiting for idle does not cut into it, and
// a failure ends in the error box instead of leaving the strip's event.
TEST(TabStrip, ChangeRunsAsAHandler) {
  struct Boxes : DialogSeam {
    std::vector<std::string> errors;
    void ErrorBox(const QString&, const QString& text) override { errors.push_back(text.toStdString()); }
  } boxes;
  // The seam is set for the whole program and points at a local object, so it is put back at the
  // end of the test.
  TApplication::SetDialogs(&boxes);
  struct Case {
    const char* name;
    std::function<void(Strip&)> select;  // selects tab 2 of four, one row
  };
  const std::vector<Case> cases = {
      {"click", [](Strip& s) { QTest::mouseClick(s.tabs, Qt::LeftButton, {}, s.Centre(0, 2)); }},
      {"arrow key", [](Strip& s) {
         s.Focus();
         QTest::keyClick(s.tabs, Qt::Key_Right);
       }},
      {"assistive technology's press", [](Strip& s) { s.tabs->UserSelectTab(2); }},
      {"next tab", [](Strip& s) { s.tabs->UserSelectAdjacent(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip strip(4, 1);
    bool busy = false;
    // Notes the busy state before throwing, because nothing after the throw would run.
    strip.tabs->OnChange = [&busy] {
      busy = TApplication::Busy();
      throw std::runtime_error("No switch");
    };
    boxes.errors.clear();
    EXPECT_NO_THROW(c.select(strip));
    EXPECT_EQ(strip.tabs->TabIndex(), 2);
    EXPECT_TRUE(busy);
    // One box only, and the message has gained a closing full stop on its way there.
    EXPECT_EQ(boxes.errors, std::vector<std::string>{"No switch."});
    // The busy state must end even though the handler left by an exception; otherwise idle work
    // would wait for ever.
    EXPECT_FALSE(TApplication::Busy());
  }
  TApplication::SetDialogs(nullptr);
}

TEST(TabStrip, SelectedRowLiesNextToThePage) {
  // For every selection, the row next to the page holds the selected tab's row.
  const int count = 10;
  // Has to agree with Strip's default width of 100, which gives four tabs a row.
  const int perRow = 4;
  for (int selected = 0; selected < count; ++selected) {
    for (int column = 0; column < perRow; ++column) {
      SCOPED_TRACE(testing::Message() << "selected " << selected << ", column " << column);
      Strip strip(count, selected);
      // Integer division finds the start of the selected tab's row: for selected 6 and column 1, 6
      // / 4 * 4 + 1 = 5.
      const int under = selected / perRow * perRow + column;
      QTest::mouseClick(strip.tabs, Qt::LeftButton, {}, strip.Centre(0, column));
      // The last row holds only tabs 8 and 9, so its columns 2 and 3 work out as 10 and 11, where
      // there is no tab and the click must change nothing.
      if (under == selected || under >= count) {
        EXPECT_EQ(strip.tabs->TabIndex(), selected);
        EXPECT_TRUE(strip.seen.empty());
      } else {
        EXPECT_EQ(strip.tabs->TabIndex(), under);
        EXPECT_EQ(strip.seen, std::vector<int>{under});
      }
    }
  }
}

TEST(TabStrip, ClicksThatSelectNothingNewRaiseNoChange) {
  struct Case {
    const char* name;
    Qt::MouseButton button;
    std::function<QPoint(const Strip&)> where;
  };
  // Tab 1 keeps the rows unturned, so row 2 column 3 would be tab 11, past the last. The points
  // above and to the left fall in the 2 pixel border around the rows.
  const std::vector<Case> cases = {
      {"the selected tab", Qt::LeftButton, [](const Strip& s) { return s.Centre(0, 1); }},
      {"right of the last tab", Qt::LeftButton, [](const Strip& s) { return s.Centre(2, 3); }},
      {"the page area", Qt::LeftButton,
       [](const Strip& s) { return s.tabs->DisplayRect().center(); }},
      {"above the rows", Qt::LeftButton, [](const Strip&) { return QPoint(kLeft + 30, 0); }},
      {"left of the rows", Qt::LeftButton, [](const Strip& s) { return QPoint(0, s.Centre(0, 0).y()); }},
      {"right button on another tab", Qt::RightButton, [](const Strip& s) { return s.Centre(0, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strip strip(10, 1);
    QTest::mouseClick(strip.tabs, c.button, {}, c.where(strip));
    EXPECT_EQ(strip.tabs->TabIndex(), 1);
    EXPECT_TRUE(strip.seen.empty());
  }
}

TEST(TabStrip, ArrowKeysWithFocusSelectTheNeighbour) {
  struct Case {
    int selected;
    Qt::Key key;
    int want;
  };
  // Up and Down act as Left and Right, and the selection stops at either end instead of wrapping
  // round.
  const std::vector<Case> cases = {
      {1, Qt::Key_Right, 2}, {1, Qt::Key_Down, 2}, {2, Qt::Key_Left, 1}, {2, Qt::Key_Up, 1},
      {0, Qt::Key_Left, 0},  {0, Qt::Key_Up, 0},   {3, Qt::Key_Right, 3}, {3, Qt::Key_Down, 3},
      {1, Qt::Key_A, 1},     {1, Qt::Key_Home, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "selected " << c.selected << ", key " << c.key);
    Strip strip(4, c.selected);
    strip.Focus();
    // Without the focus the strip leaves arrow keys alone, and the rows that expect no change
    // would pass for the wrong reason.
    ASSERT_TRUE(strip.tabs->hasFocus());
    QTest::keyClick(strip.tabs, c.key);
    EXPECT_EQ(strip.tabs->TabIndex(), c.want);
    if (c.want == c.selected)
      EXPECT_TRUE(strip.seen.empty());
    else
      EXPECT_EQ(strip.seen, std::vector<int>{c.want});
  }
}

TEST(TabStrip, ArrowKeysTheFocusedPageLeavesDoNotSelect) {
  Strip strip(4, 1);
  auto* page = new QWidget;  // ignores keys, so they travel up to the strip
  page->setFocusPolicy(Qt::StrongFocus);
  strip.tabs->SetPage(page, QMargins(6, 24, 6, 5));
  strip.window.show();
  QApplication::setActiveWindow(&strip.window);
  page->setFocus();
  ASSERT_TRUE(page->hasFocus());
  // Were the strip to take them, the keys would go 1, 2, 1, 2 and end on another tab; Right and
  // Left alone would cancel out.
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down}) QTest::keyClick(page, key);
  EXPECT_EQ(strip.tabs->TabIndex(), 1);
  EXPECT_TRUE(strip.seen.empty());
}

// The page keeps 24 pixels to the top edge while the tab rows end at least 4
// pixels above that, and goes 4 pixels below the last row when they do not.
TEST(TabStrip, PageKeepsItsTopUntilTheRowsNeedTheRoom) {
  const QMargins margins(6, 24, 6, 5);
  // The steps run in order on one strip, each starting from the tabs and sizes the one before
  // left, so moving or removing one changes what the later ones expect.
  struct Step {
    const char* name;
    std::function<void(TTabControl&)> change;
    int wantRows;
    // The larger of 24 and 2 + rows * tab height + 4. One row of 18 gives exactly 24, one of 19
    // gives 25, and four rows of 9 give 42.
    int wantTop;
  };
  // 300 wide holds twelve tabs a row, 100 wide four, 8 wide one.
  const std::vector<Step> steps = {
      {"resize wider", [](TTabControl& t) { t.resize(300, 220); }, 1, 26},
      {"design tab height", [](TTabControl& t) { t.SetTabHeight(12); }, 1, 24},
      {"rows end 4 above the page", [](TTabControl& t) { t.SetTabHeight(18); }, 1, 24},
      {"one pixel taller", [](TTabControl& t) { t.SetTabHeight(19); }, 1, 25},
      {"taller tabs", [](TTabControl& t) { t.SetTabHeight(30); }, 1, 36},
      {"a second row", [](TTabControl& t) { for (int i = 0; i < 12; ++i) t.Tabs.Add("x"); }, 2, 66},
      {"two low rows fit", [](TTabControl& t) { t.SetTabHeight(9); }, 2, 24},
      {"narrower, more rows", [](TTabControl& t) { t.resize(100, 220); }, 4, 42},
      {"fewer rows", [](TTabControl& t) { for (int i = 0; i < 8; ++i) t.Tabs.Delete(t.Tabs.Count() - 1); }, 2, 24},
      {"another selection", [](TTabControl& t) { t.SetTabIndex(4); }, 2, 24},
      {"flat tabs", [](TTabControl& t) { t.SetTabHeight(0); }, 2, 24},
      {"tiny window", [](TTabControl& t) { t.resize(8, 3); t.SetTabHeight(20); }, 5, 106},
  };
  Strip strip(1, 0, {200, 150});
  auto* page = new QWidget;
  strip.tabs->SetPage(page, margins);
  // Qt holds back resize events of hidden widgets until they are shown.
  strip.window.show();
  // SetPage makes the strip the page's parent, so the strip also deletes it.
  EXPECT_EQ(page->parentWidget(), strip.tabs);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change(*strip.tabs);
    ASSERT_EQ(strip.tabs->RowCount(), s.wantRows);
    const QSize size = strip.tabs->size();
    // The side margins take 6 + 6 and the bottom one 5. Both sizes stop at 0, as in the 8 by 3
    // window, where the page's top at 106 lies far below the bottom edge.
    const QRect want(6, s.wantTop, std::max(0, size.width() - 12), std::max(0, size.height() - s.wantTop - 5));
    EXPECT_EQ(page->geometry(), want);
  }
}

TEST(TabStrip, ExtremeTabSizesStayUsable) {
  struct Case {
    int width;
    int height;
    int wantWidth;
    int wantHeight;
  };
  // Both sizes are held between 0 and 4096, each on its own.
  const std::vector<Case> cases = {
      {0, 0, 0, 0},       {-7, -7, 0, 0},           {1, 1, 1, 1},
      {INT_MAX, INT_MAX, 4096, 4096}, {INT_MIN, 20, 0, 20}, {24, INT_MAX, 24, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Strip strip(5000, 4999, {300, 200});
    strip.tabs->SetTabWidth(c.width);
    strip.tabs->SetTabHeight(c.height);
    EXPECT_EQ(strip.tabs->TabWidth(), c.wantWidth);
    EXPECT_EQ(strip.tabs->TabHeight(), c.wantHeight);
    // 296 is the width of 300 less 4. The inner max keeps a tab width of 0 from dividing by zero,
    // the outer one gives tabs wider than the strip a row each. At 24 that is 12 a row and 417
    // rows.
    const int perRow = std::max(1, 296 / std::max(1, c.wantWidth));
    EXPECT_EQ(strip.tabs->RowCount(), (5000 + perRow - 1) / perRow);
    // Rows of 4096 pixels reach far past the 200 pixel strip, and the page area must then shrink
    // to nothing rather than turn negative.
    EXPECT_GE(strip.tabs->DisplayRect().height(), 0);
    // The picture is not compared; painting at these sizes only has to come to an end.
    Render(*strip.tabs);
    for (QPoint p : {QPoint(3, 3), QPoint(150, 100), QPoint(299, 199)})
      QTest::mouseClick(strip.tabs, Qt::LeftButton, {}, p);
    // The clicks may land on any tab or on none, but a real tab must stay selected either way.
    EXPECT_GE(strip.tabs->TabIndex(), 0);
    EXPECT_LT(strip.tabs->TabIndex(), 5000);
  }
}

TEST(TabStrip, ThousandsOfTabsPaint) {
  Strip strip(5000, 2500, {680, 421});
  EXPECT_EQ(strip.tabs->RowCount(), 179);  // 28 tabs a row
  const QImage image = Render(*strip.tabs);
  // The drawn strip holds the tabs' outlines, fills and captions, not one flat colour.
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
  EXPECT_GT(colours.size(), 4u);
  // 179 rows of 20 pixels run far past the picture's 421, so the selected row itself is out of
  // sight. The pictures differ because the turned rows bring other captions to the top.
  strip.tabs->SetTabIndex(0);
  EXPECT_NE(Render(*strip.tabs), image);
}

TEST(TabStrip, CaptionsShowInTheWidgetFont) {
  struct Look {
    const char* caption;
    int pixelSize;
  };
  auto render = [](Look look) {
    // The strip starts empty, and the tab added next becomes the selected one by itself.
    Strip strip(0, -1, {100, 60});
    strip.tabs->Tabs.Add(look.caption);
    QFont font = strip.tabs->font();
    font.setPixelSize(look.pixelSize);
    strip.tabs->setFont(font);
    return Render(*strip.tabs);
  };
  const QImage plain = render({"8", 10});
  EXPECT_NE(render({"", 10}), plain);
  EXPECT_NE(render({"8", 16}), plain);
  // The control for the two lines above: equal looks give equal pixels, so those differences come
  // from the caption and the font size.
  EXPECT_EQ(render({"8", 10}), plain);
}

}  // namespace

int main(int argc, char** argv) {
  // Never a real display: these tests run anywhere, the same way.
  UseOffscreenOnly();
  // Comes after the offscreen choice, because Qt picks its platform while this object is built,
  // and before the tests, because no widget can exist without it.
  QApplication app(argc, argv);
  // A fixed style keeps the drawing independent of the desktop the tests run on.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
