// Pindoble: a small note pad that keeps its notes in sheets on numbered tabs.
#include <QApplication>
#include <QIcon>
#include <csignal>

#include "TApplication.h"
#include "pindoble_d2_main.h"
#include "termination.h"

int main(int argc, char* argv[]) {
  // Over a file-size limit (ulimit -f) a write then fails with EFBIG and the
  // store reports it, instead of the signal ending the program mid-store.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  TApplication::SetProgramPath(argc > 0 ? argv[0] : "pindoble");
  QApplication::setApplicationName(TApplication::Title());
  QGuiApplication::setDesktopFileName(QStringLiteral("pindoble"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pindoble.png")));

  TForm1 form;
  // Logging off or a shutdown ends the session: open dialogs are cancelled
  // and the window closes as the user would close it.
  OnTerminationSignal([&form] { form.EndSession(); });
  form.show();
  return app.exec();
}
