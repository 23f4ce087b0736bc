#include "TApplication.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <deque>
#include <memory>

#include "measures.h"
#include "x11_support.h"

namespace {
std::string g_programPath = "pindoble";
DialogSeam g_realDialogs;
DialogSeam* g_dialogs = &g_realDialogs;

int g_handlers = 0;  // handlers running, nested ones counted
int g_modals = 0;    // modal dialogs and boxes open
bool g_cancelling = false;
std::function<void()> g_beforeModal;
std::deque<std::function<void()>> g_idleTasks;
bool g_idleRunPosted = false;

void RunIdleTasks();

void ScheduleIdleRun() {
  if (g_idleRunPosted || (g_idleTasks.empty() && !g_cancelling)) return;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return;
  g_idleRunPosted = true;
  QTimer::singleShot(0, app, RunIdleTasks);
}

void RunIdleTasks() {
  g_idleRunPosted = false;
  // A run posted from inside a modal's loop waits for the last scope to end.
  if (TApplication::Busy()) return;
  while (!g_idleTasks.empty() && !TApplication::Busy()) {
    // Every handler whose modals were cancelled has finished, also a task
    // before this one (the box of a failed autosave, cancelled by a close):
    // this task may show boxes of its own (why that close failed).
    g_cancelling = false;
    std::function<void()> task = std::move(g_idleTasks.front());
    g_idleTasks.pop_front();
    TApplication::Dispatch(task);
  }
}

void ScopeEnded() {
  if (!TApplication::Busy()) ScheduleIdleRun();
}
}  // namespace

bool TApplication::Busy() { return g_handlers > 0 || g_modals > 0; }

void TApplication::WhenIdle(std::function<void()> task) {
  g_idleTasks.push_back(std::move(task));
  ScheduleIdleRun();
}

void TApplication::WhenIdle(QObject* context, std::function<void()> task) {
  WhenIdle([context = QPointer<QObject>(context), task = std::move(task)] {
    if (context) task();
  });
}

void TApplication::CancelModals() {
  g_cancelling = true;
  // Qt's dialogs and boxes end their nested loop on reject(), as on Cancel.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(window);
      if (dialog != nullptr && dialog->isVisible() && dialog->isModal()) dialog->reject();
    }
  }
  ScheduleIdleRun();
}

TApplication::HandlerScope::HandlerScope() { ++g_handlers; }
TApplication::HandlerScope::~HandlerScope() {
  --g_handlers;
  ScopeEnded();
}

TApplication::ModalScope::ModalScope() {
  if (g_modals == 0 && !g_cancelling && g_beforeModal) {
    try {
      g_beforeModal();
    } catch (...) {
      // The modal opens all the same; the store is tried again later.
    }
  }
  ++g_modals;
}

void TApplication::SetBeforeModal(std::function<void()> task) { g_beforeModal = std::move(task); }
TApplication::ModalScope::~ModalScope() {
  --g_modals;
  ScopeEnded();
}
bool TApplication::ModalScope::Cancelled() const { return g_cancelling; }

QString TApplication::Title() { return QString::fromStdString(ApplicationTitleFromPath(g_programPath)); }

void TApplication::SetProgramPath(const std::string& argv0) { g_programPath = argv0; }

void TApplication::PreferX11(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return;
  for (int i = 1; i < argc; ++i)
    if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0) return;
  if (X11ServerReachable()) qputenv("QT_QPA_PLATFORM", "xcb");
}

void TApplication::ShowException(const std::exception& e) {
  ModalScope modal;
  if (!modal.Cancelled()) Dialogs().ErrorBox(Title(), QString::fromUtf8(WithFullStop(e.what())));
}

void TApplication::ShowUnknownException() {
  ModalScope modal;
  if (!modal.Cancelled()) Dialogs().ErrorBox(Title(), QStringLiteral("Unknown failure."));
}

void TApplication::MessageBox(const QString& text) {
  ModalScope modal;
  if (!modal.Cancelled()) Dialogs().MessageBox(Title(), text);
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
// known by asking before the box is mapped, or (from a manager that does not
// answer in time) once it has framed the box.
class CentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

  void setVisible(bool visible) override {
    // Created before it is mapped, the box is placed by its client area
    // (static gravity); otherwise Qt places it by the frame as far as Qt
    // knows that frame, which it may not yet (kwin).
    if (visible && !testAttribute(Qt::WA_WState_Created)) winId();
    QMessageBox::setVisible(visible);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    frame_ = RequestFrameExtents(this).value_or(QMargins());
    Centre();
    frameWatch_ = std::make_unique<X11FrameWatch>(this, [this] {
      const std::optional<QMargins> frame = X11CurrentFrame(this);
      if (!frame || frame->isNull() || *frame == frame_) return;
      frame_ = *frame;
      Centre();
    });
  }

 private:
  void Centre() {
    auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    const QSize outer = size().grownBy(frame_);
    const QPoint outerPlace(area.x() + (area.width() - outer.width()) / 2,
                            area.y() + (area.height() - outer.height()) / 2);
    // The client's rectangle: move() would place the frame as far as Qt
    // knows it, which it may only partly by now.
    setGeometry(QRect(outerPlace + QPoint(frame_.left(), frame_.top()), size()));
  }

  QMargins frame_;
  std::unique_ptr<X11FrameWatch> frameWatch_;
};
}  // namespace

void DialogSeam::MessageBox(const QString& caption, const QString& text) {
  CentredMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  box.exec();
}
