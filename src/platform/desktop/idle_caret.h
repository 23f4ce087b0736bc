// Quiet when idle: a window left alone stops blinking its caret, so the
// program sleeps until something happens instead of waking twice a second
// to repaint it (as GTK programs do after ten seconds).
#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>

// How long without keyboard or mouse input before the caret stands still.
inline constexpr std::chrono::milliseconds kCaretQuietAfter{10000};

// Watches the application's input. After the quiet time without any, the
// caret is shown steadily and its blink timer stops; the next key, click,
// wheel turn or pointer move over a window, and the window coming to the
// front, bring the blinking back at once. While no window of the program is
// active, it sets no timer at all. One per application; it restores the
// blinking when it goes.
class IdleCaret : public QObject {
 public:
  explicit IdleCaret(std::chrono::milliseconds quietAfter = kCaretQuietAfter);
  ~IdleCaret() override;
  IdleCaret(const IdleCaret&) = delete;
  IdleCaret& operator=(const IdleCaret&) = delete;

  // Whether the caret stands still for want of input.
  bool Quiet() const { return quiet_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void Input();
  void ActiveChanged(bool active);
  void GoQuiet();
  void Wake();

  std::chrono::milliseconds quietAfter_;
  QBasicTimer timer_;          // runs only while active and not yet quiet
  QElapsedTimer sinceInput_;   // read when the timer fires, not restarted per event
  int flashTime_ = 0;          // the desktop's blink period, put back on input
  bool quiet_ = false;
  bool active_ = false;
};
