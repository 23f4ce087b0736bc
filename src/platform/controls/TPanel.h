// Stands for the panel: a bevelled area with a centred caption that lays out
// its aligned children inside the bevel.
#pragma once

#include <QWidget>
#include <functional>

#include "TControl.h"

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TControl<QWidget>, public TAligning {
 public:
  explicit TPanel(QWidget* parent);

  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut bevel);
  void SetBevelWidth(int width);
  QString Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  // A panel used as an on/off switch: on unless its bevel is raised. It is
  // in the Tab order, flips with Space as with a click, and tells assistive
  // technology that it is a check box with that state.
  void SetActsAsSwitch(bool on);
  bool ActsAsSwitch() const { return actsAsSwitch_; }
  bool SwitchOn() const { return bevelOuter_ != bvRaised; }

  // The area inside the bevel, where aligned children go.
  QRect ClientArea() const;
  void Realign() override;

  std::function<void()> OnClick;
  // X, Y in pixels from the panel's top-left corner.
  std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
  // Moves over the panel's own area, and every move while a press on the
  // panel holds the mouse; never the moves of a press on a child.
  std::function<void(int x, int y)> OnMouseMove;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void FontChanged() override { update(); }

 private:
  TBevelCut bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  QString caption_;
  bool leftPressed_ = false;
  bool actsAsSwitch_ = false;
  bool spacePressed_ = false;
  // A press on this panel itself holds the mouse until every button is up.
  bool holdsMouse_ = false;
  bool realigning_ = false;
};
