// What every control of the window offers its handlers: place and size in
// pixels relative to its parent, and a font that follows the parent's until
// the control is given one of its own.
#pragma once

#include <QWidget>
#include <algorithm>
#include <functional>

#include "TFont.h"
#include "screen_place.h"

enum TAlign { alNone, alClient, alBottom };

// Alignment is kept on the widget so any control, ours or Qt's, can carry it.
inline void SetAlign(QWidget* widget, TAlign align) { widget->setProperty("pindobleAlign", static_cast<int>(align)); }
inline TAlign AlignOf(const QWidget* widget) {
  return static_cast<TAlign>(widget->property("pindobleAlign").toInt());
}

// Lets a parent lay out its aligned children again when one changes size.
class TAligning {
 public:
  virtual ~TAligning() = default;
  virtual void Realign() = 0;
};

// A control whose font follows its parent's while ParentFont is set.
class TFontFollower {
 public:
  virtual ~TFontFollower() = default;
  virtual void ParentFontChanged(const TFont& parentFont) = 0;
  // The font this control passes on to its children when it has its own.
  virtual const TFont* OwnFont() const = 0;
};

template <class Base>
class TControl : public Base, public TFontFollower {
 public:
  explicit TControl(QWidget* parent) : Base(parent) {
    Font.OnChange = [this] {
      if (!followingParent_) ParentFont = false;
      this->setFont(Font.ToQFont());
      FontChanged();
    };
  }

  int Left() const { return this->x(); }
  int Top() const { return this->y(); }
  int Width() const { return this->width(); }
  int Height() const { return this->height(); }
  void SetLeft(int left) { this->move(left, this->y()); }
  void SetTop(int top) { this->move(this->x(), top); }
  // A negative width or height is held as 0.
  void SetWidth(int width) { SetSize(width, this->height()); }
  void SetHeight(int height) { SetSize(this->width(), height); }
  void SetBounds(int left, int top, int width, int height) {
    this->move(left, top);
    SetSize(width, height);
  }

  TFont Font;
  bool ParentFont = true;

  // The parent's font changed: follow it unless this control has its own.
  const TFont* OwnFont() const override { return ParentFont ? nullptr : &Font; }
  void ParentFontChanged(const TFont& parentFont) override {
    if (!ParentFont) return;
    followingParent_ = true;
    Font.Assign(parentFont);
    followingParent_ = false;
  }

 protected:
  virtual void FontChanged() {}

 private:
  void SetSize(int width, int height) {
    const QSize size(std::clamp(width, 0, kX11MaxCoordinate), std::clamp(height, 0, kX11MaxCoordinate));
    if (size == this->size()) return;
    this->resize(size);
    if (auto* aligning = dynamic_cast<TAligning*>(this->parentWidget())) aligning->Realign();
  }
  bool followingParent_ = false;
};
