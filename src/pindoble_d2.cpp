// Pindoble: a small note pad that keeps its notes in sheets on numbered tabs.
#include <QApplication>
#include <QIcon>

#include "TApplication.h"
#include "pindoble_d2_main.h"
#include "termination.h"

int main(int argc, char* argv[]) {
  TApplication::PreferX11(argc, argv);
  QApplication app(argc, argv);
  TApplication::SetProgramPath(argc > 0 ? argv[0] : "pindoble");
  QApplication::setApplicationName(TApplication::Title());
  QGuiApplication::setDesktopFileName(QStringLiteral("pindoble"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pindoble.png")));

  TForm1 form;
  // Logging off or a shutdown closes the window as the user would.
  OnTerminationSignal([&form] { form.close(); });
  form.show();
  return app.exec();
}
