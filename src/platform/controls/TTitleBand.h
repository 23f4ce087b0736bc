// Stands for the window manager's title bar where what the program letters
// on the screen cannot reach it (a manager that composites and draws its own
// title bars, a Wayland session): a band at the window's top with the icon,
// the caption, the lettering the title bar would get, and the minimise,
// maximise and close buttons. The manager still moves and sizes the window
// (startSystemMove, startSystemResize), so snapping and Wayland work.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class TTitleBand : public QWidget {
 public:
  explicit TTitleBand(QWidget* window);

  // One lettering run: what is lettered between Begin and End replaces the
  // last run's letters, in the band's pixels.
  void BeginLettering();
  void AddLetter(QPoint topLeft, const QString& text, const QFont& font, QColor colour);
  void EndLettering();
  // The right end of the lettering last drawn; 0 for none.
  int LetteringEnd() const { return letteringEnd_; }

  // Moves the window where the window system leaves that to the program
  // (a manager that takes no move request): the new outer place.
  std::function<void(QPoint)> MoveWindowTo;
  // The window's outer place now.
  std::function<QPoint()> WindowPlace;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class Button { None, Minimise, Maximise, Close };
  Button ButtonAt(QPoint p) const;
  void Press(Button b);
  void ShowWindowMenu(QPoint screenPos);
  void ToggleMaximised();

  struct Drawn {
    QPoint at;
    QString text;
    QFont font;
    QColor colour;
  };
  std::vector<Drawn> letters_, pending_;
  int letteringEnd_ = 0, pendingEnd_ = 0;
  Button hovered_ = Button::None, pressed_ = Button::None;
  // A press on the band: the window's place and the pointer then, and
  // whether the program moves the window itself (no manager took the move).
  struct Drag {
    QPoint place;
    QPoint pointer;
    bool ours;
  };
  std::optional<Drag> drag_;
};
