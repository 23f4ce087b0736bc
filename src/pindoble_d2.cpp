// Pindoble: a small note pad that keeps its notes in sheets on numbered tabs.
#include <QApplication>
#include <QIcon>
#include <csignal>

#include <optional>

#include "TApplication.h"
#include "TIniFile.h"
#include "accessibility.h"
#include "folders.h"
#include "front_requests.h"
#include "idle_caret.h"
#include "notes_lock.h"
#include "pindoble_d2_main.h"
#include "second_start.h"
#include "sheet_paths.h"
#include "sheet_history.h"
#include "temporary_files.h"
#include "termination.h"

int main(int argc, char* argv[]) {
  TApplication::PreferX11(argc, argv);
  // Over a file-size limit (ulimit -f) a write then fails with EFBIG and the
  // store reports it, instead of the signal ending the program mid-store.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication app(argc, argv);
  TApplication::SetProgramPath(argc > 0 ? argv[0] : "pindoble");
  QApplication::setApplicationName(TApplication::Title());
  QGuiApplication::setDesktopFileName(QStringLiteral("pindoble"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/pindoble.png")));

  // One copy per notes folder: two copies would overwrite each other's sheets.
  NotesLock lock = LockNotesFolder();
  // Without a lock a second copy could overwrite these notes. Another user's
  // folder takes no note of ours at all: the stores say so in the error box.
  if (lock == NotesLock::Unavailable && CheckOwnFolder(NotesFolderLocation()) != FolderOwner::Foreign) {
    TApplication::MessageBox(QString::fromStdString(NotesLockFailureText()));
    return 1;
  }
  // Named after the folder as it is once the lock has made it.
  const QString frontSocket = FrontRequestSocket(QString::fromStdString(NotesFolderLocation()));
  // --toggle (a desktop shortcut's command): the running copy's window is
  // hidden, or shown again; without a running copy the program starts.
  const bool toggle = QCoreApplication::arguments().contains(QStringLiteral("--toggle"));
  if (lock == NotesLock::HeldElsewhere) {
    if (const std::optional<int> status = RunSecondStart(frontSocket, toggle)) return *status;
    lock = NotesLock::Held;
  }
  if (lock == NotesLock::Held) {
    // No other copy can be halfway through a store now, so what a killed
    // store left behind can go.
    RemoveStaleTemporaryFiles(NotesFolderLocation());
    RemoveStaleHistoryFiles(NotesFolderLocation());
    RemoveStaleTemporaryFiles(SettingsFolder());
  }
  // Listening before the window exists lets a start that follows at once find
  // us.
  std::optional<FrontRequests> frontRequests;
  if (lock == NotesLock::Held) frontRequests.emplace(frontSocket);

  // Screen readers learn what our controls are and hold (a tab list, switches)
  // as they learn it of Qt's own, from the first window on.
  InstallAccessibility();
  TForm1 form;
  if (frontRequests) frontRequests->SetWindow(&form);
  // Logging off or a shutdown ends the session: open dialogs are cancelled
  // and the window closes as the user would close it.
  OnTerminationSignal([&form] { form.EndSession(); });
  form.show();
  // Left alone, the window stops blinking its caret and sleeps.
  IdleCaret quietWhenIdle;
  return app.exec();
}
