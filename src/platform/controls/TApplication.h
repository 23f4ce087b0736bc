// Stands for the application object: its title, the error box for failures
// that no handler catches, the message box, the seam that tests script, and
// whether the program is busy.
#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <utility>

class QObject;
class TOpenDialog;
class TSaveDialog;
class TFontDialog;

// Everything modal the program shows goes through here, so tests can answer it.
class DialogSeam {
 public:
  virtual ~DialogSeam() = default;
  virtual void ErrorBox(const QString& caption, const QString& text);
  virtual void MessageBox(const QString& caption, const QString& text);
  // Each returns whether the user confirmed; a confirmed file dialog has set
  // FileName to the name the user chose or typed.
  virtual bool ExecuteOpen(TOpenDialog& dialog);
  virtual bool ExecuteSave(TSaveDialog& dialog);
  virtual bool ExecuteFont(TFontDialog& dialog);
};

class TApplication {
 public:
  // The title: the program file's name without folder, cut at its first ".",
  // lower case after the first character.
  static QString Title();
  static void SetProgramPath(const std::string& argv0);

  // Before the application object exists: where an X server is reachable
  // (XWayland in a Wayland session) the program runs on X11, where staying on
  // top, placing the window and the title lettering work, unless the user
  // chose a platform (QT_QPA_PLATFORM or -platform).
  static void PreferX11(int argc, char** argv);

  // Shows the error box for a failure: error icon, OK, the text with the full-stop rule.
  static void ShowException(const std::exception& e);
  // Shows the program's own message: no icon, one OK, centred on the screen.
  static void MessageBox(const QString& text);

  // Runs a handler; a failure ends it and shows the error box.
  template <class F>
  static void Dispatch(F&& handler) noexcept {
    HandlerScope busy;
    try {
      std::forward<F>(handler)();
    } catch (const std::exception& e) {
      ShowException(e);
    } catch (...) {
      ShowUnknownException();
    }
  }

  static DialogSeam& Dialogs();
  // Tests put a scripted seam here; nullptr restores the real dialogs.
  static void SetDialogs(DialogSeam* seam);

  // Busy and idle. The program is busy while a handler runs (Dispatch, the
  // window's close) or a modal dialog or box is open, whose nested event loop
  // would otherwise let other work cut into that handler. Work that arrives
  // from outside a handler (a close the session asks for, a store of the
  // program's own accord) waits with WhenIdle until no handler is left.
  static bool Busy();
  // Runs the task from the event loop once the program is not busy, at the
  // earliest on the loop's next pass; tasks run in the order given.
  static void WhenIdle(std::function<void()> task);
  // The same, dropped if the context object is destroyed first.
  static void WhenIdle(QObject* context, std::function<void()> task);
  // Ends every open modal dialog and box as the user's Cancel (a box: its
  // OK) would, and so every one that opens until the program is idle again:
  // the handlers finish as on a cancel, without waiting for anyone. The
  // tasks waiting for idle then run with modals as usual.
  static void CancelModals();
  // Runs just before the first modal dialog or box opens (none is open yet):
  // what the user typed is stored then, not after the modal, which may stay
  // open for minutes. Empty to remove.
  static void SetBeforeModal(std::function<void()> task);

  // Held while a handler runs.
  class HandlerScope {
   public:
    HandlerScope();
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
  };
  // Held while a modal dialog or box is open. Cancelled(): CancelModals has
  // ended it (or it must not open at all); its result then counts as Cancel.
  class ModalScope {
   public:
    ModalScope();
    ~ModalScope();
    bool Cancelled() const;
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;
  };

 private:
  static void ShowUnknownException();
};
