#include "TApplication.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include "measures.h"
#include "x11_support.h"

namespace {
std::string g_programPath = "pindoble";
DialogSeam g_realDialogs;
DialogSeam* g_dialogs = &g_realDialogs;
}  // namespace

QString TApplication::Title() { return QString::fromStdString(ApplicationTitleFromPath(g_programPath)); }

void TApplication::SetProgramPath(const std::string& argv0) { g_programPath = argv0; }

void TApplication::ShowException(const std::exception& e) {
  Dialogs().ErrorBox(Title(), QString::fromUtf8(WithFullStop(e.what())));
}

void TApplication::ShowUnknownException() { Dialogs().ErrorBox(Title(), QStringLiteral("Unknown failure.")); }

void TApplication::MessageBox(const QString& text) { Dialogs().MessageBox(Title(), text); }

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
