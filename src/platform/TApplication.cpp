#include "TApplication.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <vector>
#include <QShowEvent>

#include "measures.h"
#include "x11_support.h"

namespace {
std::string g_programPath = "pindoble";
DialogSeam g_realDialogs;
DialogSeam* g_dialogs = &g_realDialogs;

int g_busy = 0;
struct IdleTask {
  QPointer<QObject> context;
  std::function<void()> run;
};
std::vector<IdleTask> g_idleTasks;
bool g_idleRunPosted = false;

void RunIdleTasks() {
  g_idleRunPosted = false;
  // A task may open a box or start a handler: those after it wait again.
  while (g_busy == 0 && !g_idleTasks.empty()) {
    IdleTask task = std::move(g_idleTasks.front());
    g_idleTasks.erase(g_idleTasks.begin());
    if (task.context) task.run();
  }
}

void PostIdleRun() {
  if (g_idleRunPosted || g_idleTasks.empty() || !QCoreApplication::instance()) return;
  g_idleRunPosted = true;
  QMetaObject::invokeMethod(QCoreApplication::instance(), RunIdleTasks, Qt::QueuedConnection);
}
}  // namespace

QString TApplication::Title() { return QString::fromStdString(ApplicationTitleFromPath(g_programPath)); }

void TApplication::SetProgramPath(const std::string& argv0) { g_programPath = argv0; }

void TApplication::PreferX11(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0) return;
  if (X11ServerReachable()) qputenv("QT_QPA_PLATFORM", "xcb");
}

void TApplication::ShowException(const std::exception& e) {
  BusyScope busy;
  Dialogs().ErrorBox(Title(), QString::fromUtf8(WithFullStop(e.what())));
}

void TApplication::ShowUnknownException() {
  BusyScope busy;
  Dialogs().ErrorBox(Title(), QStringLiteral("Unknown failure."));
}

void TApplication::MessageBox(const QString& text) {
  BusyScope busy;
  Dialogs().MessageBox(Title(), text);
}

bool TApplication::Busy() { return g_busy > 0; }

void TApplication::WhenIdle(QObject* context, std::function<void()> task) {
  g_idleTasks.push_back({context, std::move(task)});
  if (g_busy == 0) PostIdleRun();
}

TApplication::BusyScope::BusyScope() { ++g_busy; }

TApplication::BusyScope::~BusyScope() {
  if (--g_busy == 0) PostIdleRun();
}

DialogSeam& TApplication::Dialogs() { return *g_dialogs; }
void TApplication::SetDialogs(DialogSeam* seam) { g_dialogs = seam ? seam : &g_realDialogs; }

void DialogSeam::ErrorBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.exec();
}

namespace {
// A message box whose frame, as the user sees it, is centred on the screen.
// Its size is final only once it is shown, and the window manager's frame is
// known only by asking before the box is mapped.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen || event->spontaneous()) return;
    const QMargins frame = RequestFrameExtents(this, 300).value_or(QMargins());
    const QRect area = screen->geometry();
    const QSize outer = size().grownBy(frame);
    const QPoint outerPlace(area.x() + (area.width() - outer.width()) / 2,
                            area.y() + (area.height() - outer.height()) / 2);
    // Created by now: the place set is the client's, the frame goes around it.
    move(outerPlace + QPoint(frame.left(), frame.top()));
  }
};
}  // namespace

void DialogSeam::MessageBox(const QString& caption, const QString& text) {
  CentredMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  box.exec();
}
