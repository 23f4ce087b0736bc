/*
 * Lets a newly started copy of the program ask the running one to show its window, with one line
 * each way over a local socket. AskRunningCopyToFront sends "front " and a display identity; Serve
 * compares that with DisplayIdentity() and either brings the window forward and answers "raised",
 * or answers "display " and its own identity. Both ends must use the same socket path and spell
 * the identity alike, hence the normalising in the helpers. The serving side works from the event
 * loop, while the asking side blocks.
 */
#include "front_requests.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>

#include "x11_support.h"

namespace {

// A client that never sends its line is dropped after this long.
constexpr int kClientTimeoutMs = 5000;

// ":1.0", "unix:1" and ":1" are the same display.
QString NormalX11Display(QString display) {
  // Four characters go, not five: the colon must stay, so "unix:1" becomes ":1".
  if (display.startsWith(QLatin1String("unix:"))) display.remove(0, 4);
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  // Searched after the last colon, so the dots of a host name survive: "a.b:0.1" becomes "a.b:0".
  const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
  if (colon >= 0 && dot > colon) display.truncate(dot);
  return display;
}

}  // namespace

QString FrontRequestSocket(const QString& notesFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!QDir::isAbsolutePath(runtime) || !QFileInfo(runtime).isDir())
    return QDir(notesFolder).filePath(QStringLiteral(".pindoble.socket"));
  // One socket per notes folder, however its path is spelled.
  QString folder = QFileInfo(notesFolder).canonicalFilePath();
  // canonicalFilePath() is empty for a folder that does not exist; the path is then hashed as
  // given.
  if (folder.isEmpty()) folder = notesFolder;
  const QByteArray hash = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
  return QDir(runtime).filePath(QStringLiteral("pindoble-%1.socket").arg(QString::fromLatin1(hash)));
}

QString DisplayIdentity() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb"))
    return QStringLiteral("x11 ") + NormalX11Display(qEnvironmentVariable("DISPLAY"));
  if (platform.startsWith(QLatin1String("wayland"))) {
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY");
    // Wayland clients take an unset name as wayland-0, so the two must compare equal.
    return QStringLiteral("wayland ") + (name.isEmpty() ? QStringLiteral("wayland-0") : name);
  }
  return platform;
}

void BringToFront(QWidget* window) {
  // Clears just the minimised bit, so a maximised window comes back maximised.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  if (!X11ActivateWindow(window)) window->activateWindow();
}

FrontRequests::FrontRequests(const QString& socketPath) : server_(new QLocalServer(this)) {
  if (!server_->listen(socketPath) && server_->serverError() == QAbstractSocket::AddressInUseError) {
    // Left behind by a copy that was killed: we hold the notes lock, so no
    // one else can be listening there.
    QLocalServer::removeServer(socketPath);
    server_->listen(socketPath);
  }
  // One signal can stand for several waiting clients, so the queue is emptied each time.
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* client = server_->nextPendingConnection()) Serve(client);
  });
}

bool FrontRequests::Listening() const { return server_->isListening(); }

void FrontRequests::Serve(QLocalSocket* client) {
  connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
  // Tied to the client, so the timer dies with it; abort() leads to disconnected and so to
  // deleteLater.
  QTimer::singleShot(kClientTimeoutMs, client, [client] { client->abort(); });
  connect(client, &QLocalSocket::readyRead, client, [this, client] {
    // Half a line stays buffered until more arrives.
    if (!client->canReadLine()) return;
    const QString line = QString::fromUtf8(client->readLine()).trimmed();
    const QString asked = line.startsWith(QLatin1String("front ")) ? line.mid(6) : QString();
    const QString mine = DisplayIdentity();
    if (asked != mine) {
      client->write("display " + mine.toUtf8() + "\n");
    } else {
      if (window_ && window_->isVisible()) BringToFront(window_);
      // A modal box (an error box, a dialog) stays in front of the window.
      if (QWidget* modal = QApplication::activeModalWidget()) BringToFront(modal);
      client->write("raised\n");
    }
    client->flush();
    client->disconnectFromServer();
  });
}

FrontReply AskRunningCopyToFront(const QString& socketPath, const QString& display, int connectMs, int answerMs) {
  FrontReply reply;
  QLocalSocket socket;
  const QDeadlineTimer connectBy(connectMs);
  for (;;) {
    socket.connectToServer(socketPath);
    // Kept at 0 or above, because a negative time would make this wait endless.
    if (socket.waitForConnected(static_cast<int>(std::max<qint64>(connectBy.remainingTime(), 0)))) break;
    // Nothing listens yet: the running copy may be starting up.
    if (connectBy.hasExpired()) return reply;
    QThread::msleep(50);
  }
  socket.write("front " + display.toUtf8() + "\n");
  socket.flush();
  if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(answerMs)) return reply;
  // One deadline for the whole line: an answer in pieces does not extend it, as each wait gets
  // just the time left.
  const QDeadlineTimer answerBy(answerMs);
  while (!socket.canReadLine()) {
    if (answerBy.hasExpired() || !socket.waitForReadyRead(static_cast<int>(answerBy.remainingTime()))) return reply;
  }
  const QString line = QString::fromUtf8(socket.readLine()).trimmed();
  if (line == QLatin1String("raised")) {
    reply.answer = FrontAnswer::Raised;
  } else if (line.startsWith(QLatin1String("display "))) {
    reply.answer = FrontAnswer::OtherDisplay;
    reply.display = line.mid(8);
  }
  return reply;
}
