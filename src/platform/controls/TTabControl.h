// Stands for the multi-line tab control: a strip of fixed-width tabs that wraps
// into rows, with one page widget below them.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

class QPainter;
class TTabControl;

// The caption list; adding or deleting never raises OnChange.
class TTabStrings {
 public:
  explicit TTabStrings(TTabControl& owner) : owner_(owner) {}
  int Count() const;
  void Add(const QString& caption);
  // The tabs before index keep their indexes, and the selection of one of them stays.
  void Delete(int index);
  QString operator[](int index) const;

 private:
  TTabControl& owner_;
};

class TTabControl : public QWidget {
  Q_OBJECT
 public:
  explicit TTabControl(QWidget* parent = nullptr);

  TTabStrings Tabs{*this};

  // -1 when no tab is selected. Setting it selects and shows that tab and
  // raises nothing; an index outside the tabs selects none.
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int index);

  // Both are kept within 0..4096, so any value draws without overflow.
  int TabHeight() const { return tabHeight_; }
  void SetTabHeight(int height);
  int TabWidth() const { return tabWidth_; }
  void SetTabWidth(int width);

  // Raised only when the user selects another tab (mouse, or arrow keys while
  // the strip has the focus), after the selection has changed, as a handler
  // (TApplication::Dispatch). A click hands the focus to the page; arrow keys
  // leave it on the strip.
  std::function<void()> OnChange;

  // What every strip tells whoever describes the controls to others
  // (assistive technology): the program's entry sets it once, before the
  // first strip; a strip knows nothing of who listens.
  struct Listener {
    std::function<void(TTabControl& tabs, int previous, int current)> selectionChanged;
    std::function<void(TTabControl& tabs, int previousCount)> countChanged;
    // The strip has the focus, after its own focus event.
    std::function<void(TTabControl& tabs)> focused;
  };
  static void SetListener(Listener listener);

  // Selects as the user does, raising OnChange: a tab by index (assistive
  // technology's press), or the next or previous one, wrapping round.
  void UserSelectTab(int index) { UserSelect(index); }
  void UserSelectAdjacent(int step);

  // The page (the editor) keeps the margins' distances to the control's
  // edges; only when the tab rows reach lower does it go down with them,
  // staying a few pixels below the last row.
  void SetPage(QWidget* page, QMargins margins);
  // The area below the tab rows, in this widget's coordinates.
  QRect DisplayRect() const;
  int RowCount() const;
  // Where a tab is drawn, and which tab is at a point (-1: none).
  QRect TabRect(int index) const;
  int TabAt(QPoint pos) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // The strip's tooltip shows over its tabs only, not over the page.
  bool event(QEvent* event) override;

 private:
  friend class TTabStrings;
  struct TabPlace {
    int row;  // 0 = the row next to the page
    QRect rect;
  };
  TabPlace PlaceOf(int index) const;
  int TabsPerRow() const;
  int LayoutTabWidth() const;
  int SelectedRow() const;
  void DrawTab(QPainter& painter, int index, int row) const;
  void DrawFrame(QPainter& painter) const;
  void UserSelect(int index);
  void Relayout();
  void SelectionChanged(int previous);
  void CountChanged(int previousCount);

  QStringList captions_;
  int tabIndex_ = -1;
  int tabHeight_ = 12;
  int tabWidth_ = 24;
  QPointer<QWidget> page_;
  QMargins pageMargins_;
};
