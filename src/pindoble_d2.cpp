// Pindoble: a small note pad that keeps its notes in sheets on numbered tabs.
#include <QApplication>
#include <QIcon>
#include <optional>

#include "TApplication.h"
#include "TIniFile.h"
#include "pindoble_d2_main.h"
#include "sheet_paths.h"
#include "temporary_files.h"
#include "termination.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  TApplication::SetProgramPath(argc > 0 ? argv[0] : "pindoble");
  QApplication::setApplicationName(TApplication::Title());
  QGuiApplication::setDesktopFileName(QStringLiteral("pindoble"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pindoble.png")));

  // Held for the program's life: while we hold it no other copy can be
  // halfway through a store, so what a killed store left behind can go.
  std::optional<FileLock> storesLock;
  try {
    storesLock.emplace(TempFolder() + ".stores.lock");
  } catch (const EFileError&) {
    // Another user's folder: the first store says so in the error box.
  }
  if (storesLock && storesLock->Held()) {
    RemoveStaleTemporaryFiles(NotesFolderLocation());
    RemoveStaleTemporaryFiles(SettingsFolder());
  }

  TForm1 form;
  // Logging off or a shutdown closes the window as the user would.
  OnTerminationSignal([&form] { form.close(); });
  form.show();
  return app.exec();
}
