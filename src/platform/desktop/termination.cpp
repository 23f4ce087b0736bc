/*
 * Turns termination signals, the application's quit event and an exit() without a normal close
 * into calls of functions given by the caller. The signal handler only writes to a pipe; a
 * notifier in the event loop reads it and calls the stored function, so the application object
 * must exist before OnTerminationSignal. Pipe, handler and hook are process-wide, and a later call
 * replaces the earlier function.
 */
#include "termination.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QWidget>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {
int g_pipe[2] = {-1, -1};
std::function<void()> g_signalHandler;
std::function<void()> g_exitHook;
bool g_exitHookRegistered = false;

// Runs inside a signal, so it only calls write and puts errno back for the code it interrupted.
// When the non-blocking pipe is full the byte is lost, but those already waiting still wake the
// reader.
void WriteSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] const auto written = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void RunExitHook() {
  if (!g_exitHook) return;
  // Emptied before the call, so one arming runs its hook at most once.
  auto hook = std::move(g_exitHook);
  g_exitHook = nullptr;
  try {
    hook();
  } catch (...) {
    // Nothing can be shown any more; the hook did what it could.
  }
}
}  // namespace

SessionEnd::SessionEnd(QWidget* window, std::function<void()> end)
    : QObject(window), window_(window), end_(std::move(end)) {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

void SessionEnd::Begin() {
  ending_ = true;
  end_();
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit && window_->isVisible()) {
    Begin();
    return true;
  }
  return QObject::eventFilter(watched, event);
}

void OnTerminationSignal(std::function<void()> handler) {
  g_signalHandler = std::move(handler);
  // The pipe comes before the sigaction calls: if it cannot be made, the signals keep the action
  // they had.
  if (g_pipe[0] < 0) {
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    // Owned by the application, which outlives every signal it can report.
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
      char buffer[16];
      // Drained to the end, so signals that arrive together make one handler call.
      while (read(g_pipe[0], buffer, sizeof buffer) > 0) {
      }
      if (g_signalHandler) g_signalHandler();
    });
  }
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) sigaction(signo, &action, nullptr);
}

void ArmExitHook(std::function<void()> hook) {
  g_exitHook = std::move(hook);
  if (!g_exitHookRegistered) {
    std::atexit(RunExitHook);
    g_exitHookRegistered = true;
  }
}

void DisarmExitHook() { g_exitHook = nullptr; }
