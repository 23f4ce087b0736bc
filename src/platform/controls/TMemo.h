// Stands for the multi-line edit: word wrap, a vertical scroll bar only, a
// lowered bevel of its own, and its text handed over as bytes with CR LF breaks.
#pragma once

#include <QList>
#include <functional>
#include <memory>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "TControl.h"

// The editor refused a text (too long for it).
class EMemoCapacity : public std::runtime_error {
 public:
  EMemoCapacity() : std::runtime_error("Text exceeds memo capacity") {}
};

class TMemo;

class TMemoLines {
 public:
  explicit TMemoLines(TMemo& owner) : owner_(owner) {}
  std::string Text() const;
  // The text as it is now, turned into bytes only when called: the copy is
  // cheap, the encoding can run on another thread.
  std::function<std::string()> Snapshot() const;
  // The same snapshot, for a text so large that copying it at once would hold
  // typing for tens of milliseconds: copied in slices of a few milliseconds,
  // each from the event loop once the program is idle, typing going on in
  // between. An edit in the part already copied is copied again from there.
  // `done` gets the snapshot of the text as it stands when the last slice
  // ends, called from that slice (for a small text: before this returns).
  // A newer snapshot, CancelSnapshot, SetText and Clear drop the one under
  // way: `done` is then never called.
  void SnapshotInSlices(std::function<void(std::function<std::string()>)> done);
  void CancelSnapshot();
  bool SnapshotPending() const;
  // Throws EMemoCapacity for a text the editor cannot hold. The second form
  // frees the bytes as soon as the editor has its own copy.
  void SetText(std::string_view bytes);
  void SetText(std::string&& bytes);
  void SetText(const char* bytes) { SetText(std::string_view(bytes)); }
  void Clear();

 private:
  TMemo& owner_;
};

class TMemo : public TControl<QPlainTextEdit> {
 public:
  explicit TMemo(QWidget* parent);
  ~TMemo() override;
  TMemoLines Lines{*this};
  // Whether the block goes on the line of the block before it: a long line
  // is held as several blocks, and the break before such a block is no
  // character of the text.
  bool ContinuesLine(const QTextBlock& block) const;

 protected:
  void FontChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // Draws the text in the font's colour, or in the theme's text colour where
  // the font's would be unreadable on the theme's background (black on a
  // dark theme). The font keeps its colour either way.
  void ApplyTextColor();
  bool applyingColor_ = false;
  friend class TMemoLines;
  void ShowText(QString text, const std::vector<qsizetype>& continuations);
  // Whether any block break in the document may be a cut of a long line.
  bool HasCuts() const { return hasCuts_; }
  void InsertLines(QTextCursor& cursor, QStringView text);
  void SettleSizeBeforeText();
  void KeepLongBlockLayouts();
  bool hasCuts_ = false;
  // The long blocks whose shaped glyphs are kept (see KeepLongBlockLayouts).
  QList<QTextBlock> keptLayouts_;
  // The snapshot being taken in slices (see TMemoLines::SnapshotInSlices).
  class SlicedSnapshot;
  std::unique_ptr<SlicedSnapshot> snapshot_;
  // Copies one slice; queues the next, or hands the finished snapshot over.
  void ContinueSnapshot();
};
