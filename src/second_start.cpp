#include "second_start.h"

#include "TApplication.h"

namespace {

// Long enough for a copy that is still starting to listen and for a busy one
// to answer; short enough that a frozen one is reported soon.
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 3000;

}  // namespace

QString AlreadyRunningText(const FrontReply& reply, const NotesLockHolder& holder, const std::string& thisHost) {
  QString text = QStringLiteral("Pindoble is already running.\n");
  if (reply.answer == FrontAnswer::OtherDisplay) {
    QString display = reply.display;
    if (display.startsWith(QLatin1String("x11 "))) display.remove(0, 4);
    return text + QStringLiteral("Its window is on the display %1. Close it there to use Pindoble here.").arg(display);
  }
  if (!holder.host.empty() && !thisHost.empty() && holder.host != thisHost)
    return text + QStringLiteral("It runs on the computer %1 with the same notes. Close it there to use Pindoble here.")
                      .arg(QString::fromStdString(holder.host));
  text += QStringLiteral("Its window does not answer. Switch to it with the task bar; if it stays frozen, end ");
  text += holder.pid.empty() ? QStringLiteral("it") : QStringLiteral("process %1").arg(QString::fromStdString(holder.pid));
  return text + QStringLiteral(" and start Pindoble again.");
}

std::optional<int> RunSecondStart(const QString& socketPath, bool toggle) {
  const FrontReply reply = AskRunningCopyToFront(socketPath, DisplayIdentity(), kConnectMs, kAnswerMs,
                                                 toggle ? FrontRequest::Toggle : FrontRequest::Front);
  if (reply.answer == FrontAnswer::Raised || reply.answer == FrontAnswer::Hidden) return 0;
  // It may have been closing when we asked.
  if (reply.answer == FrontAnswer::NoAnswer && LockNotesFolder() == NotesLock::Held) return std::nullopt;
  TApplication::MessageBox(AlreadyRunningText(reply, ReadNotesLockHolder(), ThisHostName()));
  return 1;
}
