// How the end of the user's session reaches the program, in one place.
// Logging off or shutting down sends SIGTERM, SIGHUP or SIGINT, or the
// session manager asks the application to quit; either way the window ends
// the session: open dialogs and boxes are cancelled, the window closes as the
// user would close it once no handler runs, and that close ends the program
// whatever fails. A program that ends with no close at all (a broken X
// connection makes Qt call exit()) runs the exit hook instead.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

// One window's side of the session's end.
class SessionEnd : public QObject {
 public:
  // `end` cancels what is open and closes `window` once no handler runs.
  SessionEnd(QWidget* window, std::function<void()> end);

  // The session ends now (a signal, the session manager, a test).
  void Begin();
  // True from Begin on: the window's close can tell a close for the session's
  // end (nobody there to answer a box) from one the user asked for.
  bool Ending() const { return ending_; }

 protected:
  // Qt would close every window at once at the session manager's quit, a
  // dialog's loop and the handler that runs it included; the window closes
  // as the session ends instead. Once it has closed, the quit goes through.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  std::function<void()> end_;
  bool ending_ = false;
};

// The signals of a session's end run `handler` on the main thread instead of
// ending the program.
void OnTerminationSignal(std::function<void()> handler);

// Runs once at exit() when the program ends without a normal close. Disarm
// after a normal close.
void ArmExitHook(std::function<void()> hook);
void DisarmExitHook();
