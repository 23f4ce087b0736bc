// A second start asks the running copy, over its local socket, to come to the
// front; what it is told decides between ending quietly and the box.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QDialog>
#include <QLocalServer>
#include <QProcess>
#include <QThread>
#include <QLocalSocket>
#include <atomic>
#include <thread>

#include "app_test_support.h"
#include "front_requests.h"
#include "held_locks.h"
#include "second_start.h"

namespace {

class SecondStart : public AppTest {
 protected:
  QString SocketPath() const { return FrontRequestSocket(QString::fromStdString(TempFolder())); }

  // Whether a socket listens at the path, as the kernel lists it: a socket
  // file alone (one a killed copy left behind) is not enough.
  static bool SomeoneListensAt(const QString& path) {
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      std::string number, references, protocol, flags, type, state, inode, where;
      fields >> number >> references >> protocol >> flags >> type >> state >> inode >> where;
      constexpr unsigned long kAcceptsConnections = 0x10000;
      if (where == path.toStdString() && (std::stoul(flags, nullptr, 16) & kAcceptsConnections) != 0) return true;
    }
    return false;
  }

  // Asks from another thread, as a second process would, while this one runs
  // the running copy's event loop.
  FrontReply Ask(const QString& display, int connectMs = 1000, int answerMs = 2000,
                 FrontRequest what = FrontRequest::Front) {
    FrontReply reply;
    std::atomic<bool> done = false;
    std::thread asker([&] {
      reply = AskRunningCopyToFront(SocketPath(), display, connectMs, answerMs, what);
      done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    QCoreApplication::processEvents();
    return reply;
  }
};

TEST_F(SecondStart, SocketLiesInTheRuntimeFolderPerNotesFolderElseInTheNotesFolder) {
  const QString notes = QString::fromStdString(TempFolder());
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const QString socket = FrontRequestSocket(notes);
  EXPECT_TRUE(socket.startsWith(runtime + QStringLiteral("/pindoble-"))) << socket.toStdString();
  EXPECT_EQ(FrontRequestSocket(notes + QStringLiteral("./")), socket) << "the same folder spelt otherwise";
  EXPECT_NE(FrontRequestSocket(QString::fromStdString(PrivateHome::Root() / "home")), socket);
  for (const std::optional<std::string>& value :
       {std::optional<std::string>(), std::optional<std::string>("relative"), std::optional<std::string>("/no/such")}) {
    ScopedEnv unset("XDG_RUNTIME_DIR", value);
    EXPECT_EQ(FrontRequestSocket(notes), notes + QStringLiteral(".pindoble.socket")) << value.value_or("(unset)");
  }
}

TEST_F(SecondStart, RunningCopyComesToTheFrontOnItsOwnDisplayOnly) {
  TForm1& f = Start();
  Show();
  FrontRequests requests(SocketPath());
  ASSERT_TRUE(SomeoneListensAt(SocketPath()));
  requests.SetWindow(&f);
  f.showMinimized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(f.isMinimized());

  const FrontReply elsewhere = Ask(QStringLiteral("x11 :99"));
  EXPECT_EQ(elsewhere.answer, FrontAnswer::OtherDisplay);
  EXPECT_EQ(elsewhere.display, DisplayIdentity());
  EXPECT_TRUE(f.isMinimized()) << "not brought up for a start on another display";

  const FrontReply here = Ask(DisplayIdentity());
  EXPECT_EQ(here.answer, FrontAnswer::Raised);
  EXPECT_FALSE(f.isMinimized());
  EXPECT_TRUE(f.isVisible());
}

// --toggle: a shown window is hidden with everything kept, a hidden or
// minimised one comes back; a plain second start also brings a hidden one
// back, and a box waiting for an answer is never hidden.
TEST_F(SecondStart, ToggleHidesAShownWindowAndBringsBackAHiddenOrMinimisedOne) {
  Settings("keep=1\r\nleft=120\r\ntop=90\r\nwidth=330\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  FrontRequests requests(SocketPath());
  requests.SetWindow(&f);
  f.Memo1->Lines.SetText("typed, not stored");
  const QRect place(f.Left(), f.Top(), f.Width(), f.Height());
  const auto stamps = SheetStamps(3);
  const auto Toggle = [&] { return Ask(DisplayIdentity(), 1000, 2000, FrontRequest::Toggle).answer; };

  EXPECT_EQ(Toggle(), FrontAnswer::Hidden);
  EXPECT_FALSE(f.isVisible());
  EXPECT_TRUE(requests.WindowHidden());
  EXPECT_EQ(f.Memo1->Lines.Text(), "typed, not stored");
  EXPECT_EQ(SheetStamps(3), stamps) << "hiding stores nothing";
  EXPECT_FALSE(std::filesystem::exists(IniPath()) && Ini("left") != "120") << "nor the settings";

  EXPECT_EQ(Toggle(), FrontAnswer::Raised);
  EXPECT_TRUE(f.isVisible());
  EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), place);

  f.showMinimized();
  QCoreApplication::processEvents();
  EXPECT_EQ(Toggle(), FrontAnswer::Raised);
  EXPECT_FALSE(f.isMinimized());
  EXPECT_TRUE(f.isVisible());

  EXPECT_EQ(Toggle(), FrontAnswer::Hidden);
  EXPECT_EQ(Ask(DisplayIdentity()).answer, FrontAnswer::Raised) << "a plain second start";
  EXPECT_TRUE(f.isVisible());

  EXPECT_EQ(Ask(QStringLiteral("x11 :99"), 1000, 2000, FrontRequest::Toggle).answer, FrontAnswer::OtherDisplay);
  EXPECT_TRUE(f.isVisible()) << "not hidden for a start on another display";
}

TEST_F(SecondStart, ToggleNeverHidesTheWindowUnderAWaitingBox) {
  TForm1& f = Start();
  Show();
  FrontRequests requests(SocketPath());
  requests.SetWindow(&f);
  QDialog box(&f);
  box.setModal(true);
  box.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeModalWidget(), &box);
  EXPECT_EQ(Ask(DisplayIdentity(), 1000, 2000, FrontRequest::Toggle).answer, FrontAnswer::Raised);
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(box.isVisible());
}

// A window hidden by a toggle still closes as the user would at the
// session's end: the settings are written.
TEST_F(SecondStart, HiddenWindowClosesAtTheSessionsEnd) {
  Settings("keep=1\r\nleft=120\r\ntop=90\r\n");
  TForm1& f = Start();
  Show();
  FrontRequests requests(SocketPath());
  requests.SetWindow(&f);
  ASSERT_EQ(Ask(DisplayIdentity(), 1000, 2000, FrontRequest::Toggle).answer, FrontAnswer::Hidden);
  std::filesystem::remove(IniPath());
  QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });  // a hang fails, never blocks
  QTimer::singleShot(0, &f, [&f] { f.EndSession(); });
  EXPECT_EQ(QCoreApplication::exec(), 0) << "the program ends";
  EXPECT_EQ(Ini("left"), "120");
  EXPECT_EQ(Ini("top"), "90");
}

TEST_F(SecondStart, NoListenerOrNoAnswerIsNoAnswer) {
  EXPECT_EQ(Ask(DisplayIdentity(), 200, 200).answer, FrontAnswer::NoAnswer);
  // A copy that hangs: its socket accepts, but no one answers.
  QLocalServer hung;
  ASSERT_TRUE(hung.listen(SocketPath()));
  EXPECT_EQ(Ask(DisplayIdentity(), 200, 300).answer, FrontAnswer::NoAnswer);
}

TEST_F(SecondStart, SocketLeftByAKilledCopyIsTakenOver) {
  // A bound socket whose process went away without removing it.
  const std::string path = SocketPath().toStdString();
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  path.copy(addr.sun_path, path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  ASSERT_TRUE(std::filesystem::exists(path));
  ASSERT_FALSE(SomeoneListensAt(SocketPath())) << "a socket file nobody listens at";

  TForm1& f = Start();
  Show();
  FrontRequests requests(SocketPath());
  EXPECT_TRUE(SomeoneListensAt(SocketPath()));
  requests.SetWindow(&f);
  EXPECT_EQ(Ask(DisplayIdentity()).answer, FrontAnswer::Raised);
}

// Clients that break off, or send no line, leave the running copy answering
// the next; the socket goes with the copy.
TEST_F(SecondStart, BrokenRequestsAreDroppedAndTheSocketGoesWithTheCopy) {
  TForm1& f = Start();
  Show();
  const std::string path = SocketPath().toStdString();
  {
    FrontRequests requests(SocketPath());
    ASSERT_TRUE(SomeoneListensAt(SocketPath()));
    requests.SetWindow(&f);
    auto connected = [&path] {
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      path.copy(addr.sun_path, path.size());
      EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
      return fd;
    };
    const int gone = connected();  // half a line, then away
    ASSERT_EQ(send(gone, "front x", 7, MSG_NOSIGNAL), 7);
    close(gone);
    const int endless = connected();  // a line that never ends
    const std::string flood(64 * 1024, 'x');
    (void)send(endless, flood.data(), flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    const int silent = connected();  // connects and says nothing
    QCoreApplication::processEvents();
    EXPECT_EQ(Ask(DisplayIdentity()).answer, FrontAnswer::Raised);
    close(endless);
    close(silent);
  }
  EXPECT_FALSE(std::filesystem::exists(path)) << "socket left behind";
}

// Whether any process holds the notes lock; tested from a descriptor of our
// own, which is closed again at once.
bool LockTaken() {
  const int fd = open(NotesLockPath().c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return taken;
}

// The running copy does not answer: the box, status 1. Once it has ended,
// the same start takes the lock and goes on as the first copy.
TEST_F(SecondStart, UnansweredStartShowsTheBoxUnlessTheRunningCopyHasEnded) {
  ASSERT_FALSE(NotesFolderLocked()) << "an earlier test took the lock";
  QProcess holder;  // a process that holds the lock and nothing else
  holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9<>\"$0\" && flock 9 && exec sleep 60"),
                                      QString::fromStdString(NotesLockPath())});
  ASSERT_TRUE(holder.waitForStarted());
  for (int i = 0; i < 200 && !LockTaken(); ++i) QThread::msleep(10);
  ASSERT_TRUE(LockTaken());

  EXPECT_EQ(RunSecondStart(SocketPath()), std::optional<int>(1));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Pindoble is already running.\n")));
  EXPECT_FALSE(NotesFolderLocked());

  holder.kill();
  holder.waitForFinished();
  EXPECT_EQ(RunSecondStart(SocketPath()), std::nullopt);
  EXPECT_EQ(dialogs.messages.size(), 1u) << "no box when the running copy has ended";
  EXPECT_TRUE(NotesFolderLocked());
}

TEST(AlreadyRunningText, SaysWhereTheRunningCopyIsAndHowToReachIt) {
  struct Case {
    FrontReply reply;
    NotesLockHolder holder;
    const char* text;
  } cases[] = {
      {{FrontAnswer::OtherDisplay, QStringLiteral("x11 :0")}, {"42", "box"},
       "Pindoble is already running.\nIts window is on the display :0. Close it there to use Pindoble here."},
      {{FrontAnswer::NoAnswer, {}}, {"42", "box"},
       "Pindoble is already running.\nIts window does not answer. Switch to it with the task bar; if it stays "
       "frozen, end process 42 and start Pindoble again."},
      {{FrontAnswer::NoAnswer, {}}, {},
       "Pindoble is already running.\nIts window does not answer. Switch to it with the task bar; if it stays "
       "frozen, end it and start Pindoble again."},
      {{FrontAnswer::NoAnswer, {}}, {"42", "other"},
       "Pindoble is already running.\nIt runs on the computer other with the same notes. Close it there to use "
       "Pindoble here."},
  };
  for (const Case& c : cases) EXPECT_EQ(AlreadyRunningText(c.reply, c.holder, "box").toStdString(), c.text);
}

}  // namespace
