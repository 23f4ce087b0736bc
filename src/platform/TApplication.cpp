#include "TApplication.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "measures.h"
#include "x11_support.h"

namespace {
std::string g_programPath = "pindoble";
DialogSeam g_realDialogs;
DialogSeam* g_dialogs = &g_realDialogs;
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

void DialogSeam::MessageBox(const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  box.adjustSize();
  if (auto* screen = QGuiApplication::primaryScreen())
    box.move(screen->geometry().center() - box.rect().center());
  box.exec();
}
