#include "front_requests.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>

#include "x11_support.h"

namespace {

// A client that never sends its line is dropped after this long.
constexpr int kClientTimeoutMs = 5000;

// ":1.0", "unix:1" and ":1" are the same display.
QString NormalX11Display(QString display) {
  if (display.startsWith(QLatin1String("unix:"))) display.remove(0, 4);
  const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
  const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
  if (colon >= 0 && dot > colon) display.truncate(dot);
  return display;
}

// A request or answer is one short line; anything longer is no request.
constexpr qsizetype kMaxLine = 4096;

bool SocketAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  path.copy(address.sun_path, path.size());
  return true;
}

// Waits until fd is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int ms = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0));
    const int n = poll(&p, 1, ms);
    if (n > 0) return true;
    if (n == 0 || errno != EINTR) return false;
  }
}

// One client of the running copy: its line, read as it comes, then answered.
class FrontClient : public QObject {
 public:
  FrontClient(int fd, QObject* parent, std::function<QByteArray(const QByteArray&)> answer)
      : QObject(parent), fd_(fd), answer_(std::move(answer)), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { Read(); });
    QTimer::singleShot(kClientTimeoutMs, this, [this] { Done(); });
  }
  ~FrontClient() override { close(fd_); }

 private:
  void Read() {
    char chunk[512];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return Done();
    line_.append(chunk, n);
    const qsizetype end = line_.indexOf('\n');
    if (end < 0) {
      if (line_.size() > kMaxLine) Done();
      return;
    }
    const QByteArray reply = answer_(line_.left(end));
    // A few bytes into a fresh local socket: they fit its buffer at once.
    (void)send(fd_, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
    Done();
  }
  void Done() {
    notifier_.setEnabled(false);
    deleteLater();
  }

  int fd_;
  std::function<QByteArray(const QByteArray&)> answer_;
  QSocketNotifier notifier_;
  QByteArray line_;
};

}  // namespace

QString FrontRequestSocket(const QString& notesFolder) {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!QDir::isAbsolutePath(runtime) || !QFileInfo(runtime).isDir())
    return QDir(notesFolder).filePath(QStringLiteral(".pindoble.socket"));
  // One socket per notes folder, however its path is spelled.
  QString folder = QFileInfo(notesFolder).canonicalFilePath();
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
    return QStringLiteral("wayland ") + (name.isEmpty() ? QStringLiteral("wayland-0") : name);
  }
  return platform;
}

void BringToFront(QWidget* window) {
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  if (!X11ActivateWindow(window)) window->activateWindow();
}

FrontRequests::FrontRequests(const QString& socketPath) : path_(QFile::encodeName(socketPath).toStdString()) {
  sockaddr_un address;
  if (!SocketAddress(path_, address)) return;
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  const auto* where = reinterpret_cast<const sockaddr*>(&address);
  bool bound = bind(fd_, where, sizeof address) == 0;
  if (!bound && errno == EADDRINUSE) {
    // Left behind by a copy that was killed: we hold the notes lock, so no
    // one else can be listening there.
    unlink(path_.c_str());
    bound = bind(fd_, where, sizeof address) == 0;
  }
  if (!bound || listen(fd_, 8) != 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

FrontRequests::~FrontRequests() {
  if (fd_ < 0) return;
  delete notifier_;
  close(fd_);
  unlink(path_.c_str());
}

void FrontRequests::Accept() {
  for (;;) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (client < 0) {
      if (errno == EINTR) continue;
      return;  // none left (EAGAIN), or out of descriptors: the asker gets no answer
    }
    Serve(client);
  }
}

void FrontRequests::Serve(int client) {
  new FrontClient(client, this, [this](const QByteArray& line) { return Answer(line); });
}

QByteArray FrontRequests::Answer(const QByteArray& request) {
  const QString line = QString::fromUtf8(request).trimmed();
  const bool toggle = line.startsWith(QLatin1String("toggle "));
  const QString asked = line.startsWith(QLatin1String("front ")) ? line.mid(6) : toggle ? line.mid(7) : QString();
  const QString mine = DisplayIdentity();
  if (asked != mine) return "display " + mine.toUtf8() + "\n";
  QWidget* modal = QApplication::activeModalWidget();
  // Hidden, the window keeps everything as it is. Never while a box or
  // dialog waits for an answer: that comes to the front instead.
  if (toggle && window_ && !modal && window_->isVisible() && !window_->isMinimized()) {
    window_->hide();
    hidden_ = true;
    return "hidden\n";
  }
  if (window_ && (window_->isVisible() || hidden_)) {
    hidden_ = false;
    BringToFront(window_);
  }
  // A modal box (an error box, a dialog) stays in front of the window.
  if (modal) BringToFront(modal);
  return "raised\n";
}

FrontReply AskRunningCopyToFront(const QString& socketPath, const QString& display, int connectMs, int answerMs,
                                 FrontRequest what) {
  FrontReply reply;
  sockaddr_un address;
  if (!SocketAddress(QFile::encodeName(socketPath).toStdString(), address)) return reply;
  const QDeadlineTimer connectBy(connectMs);
  int fd = -1;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return reply;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    close(fd);
    // Nothing listens yet: the running copy may be starting up.
    if (connectBy.hasExpired()) return reply;
    QThread::msleep(static_cast<unsigned long>(std::clamp<qint64>(connectBy.remainingTime(), 1, 50)));
  }
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  const QByteArray request = (what == FrontRequest::Toggle ? "toggle " : "front ") + display.toUtf8() + "\n";
  if (send(fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) != request.size()) return reply;
  const QDeadlineTimer answerBy(answerMs);
  QByteArray line;
  while (!line.contains('\n')) {
    if (line.size() > kMaxLine || !WaitFor(fd, POLLIN, answerBy)) return reply;
    char chunk[512];
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return reply;
    line.append(chunk, n);
  }
  const QString answer = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
  if (answer == QLatin1String("raised")) {
    reply.answer = FrontAnswer::Raised;
  } else if (answer == QLatin1String("hidden")) {
    reply.answer = FrontAnswer::Hidden;
  } else if (answer.startsWith(QLatin1String("display "))) {
    reply.answer = FrontAnswer::OtherDisplay;
    reply.display = answer.mid(8);
  }
  return reply;
}
