// Stands for the application object: its title, the error box for failures
// that no handler catches, the message box, and the seam that tests script.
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
    BusyScope busy;
    try {
      std::forward<F>(handler)();
    } catch (const std::exception& e) {
      ShowException(e);
    } catch (...) {
      ShowUnknownException();
    }
  }

  // Busy: a handler runs or a modal box or dialog is open. Work that must not
  // come between a handler's steps (the autosave) waits for WhenIdle.
  static bool Busy();
  // Runs the task on the main thread from the event loop once nothing is
  // busy; dropped if the context object is destroyed first.
  static void WhenIdle(QObject* context, std::function<void()> task);
  // Counts as busy while it lives.
  class BusyScope {
   public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
  };

  static DialogSeam& Dialogs();
  // Tests put a scripted seam here; nullptr restores the real dialogs.
  static void SetDialogs(DialogSeam* seam);

 private:
  static void ShowUnknownException();
};
