// The main window: its controls as the form describes them, and one handler
// per event.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>

#include "TButton.h"
#include "TDialogs.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TTabControl.h"

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  // Components, in the order the form declares them.
  TOpenDialog OpenDialog1;
  TPanel* Panel0;
  TTabControl* TabControl1;
  TMemo* Memo1;
  TPanel* Panel1;
  TButton* Button1;
  TButton* Button2;
  TButton* Button3;
  TButton* Button4;
  TButton* Button5;
  TButton* Button6;
  TPanel* Panel2;
  TPanel* Panel3;
  TSaveDialog SaveDialog1;
  TButton* Button7;
  TPanel* Panel4;
  TFontDialog FontDialog1;
  TButton* Button8;

  // Handlers.
  void FormCreate(QObject* Sender);
  void FormShow(QObject* Sender);
  void FormResize(QObject* Sender);
  void FormPaint(QObject* Sender);
  void FormClose(QObject* Sender);
  void Panel0MouseDown(QObject* Sender, Qt::MouseButton Button, int X, int Y);
  void Panel0MouseMove(QObject* Sender, int X, int Y);
  void TabControl1Change(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button5Click(QObject* Sender);
  void Button6Click(QObject* Sender);
  void Button8Click(QObject* Sender);
  void Panel2Click(QObject* Sender);
  void Panel3Click(QObject* Sender);
  void Panel4Click(QObject* Sender);

  // Autosave: once the user has changed the shown sheet, its text is stored
  // within two seconds, never while a handler or a modal box runs. If the
  // user changed the shown sheet since its last load or store, copies its
  // text (a large one in slices over the next turns of the event loop) and
  // queues its store; the timers call it once the program is idle.
  void AutosaveShownSheet();

 private:
  void BuildForm();
  void WireEvents();
  void StoreShownSheet();
  void LoadShownSheet();
  void SheetEdited();
  void AutosaveDue();

  QTimer autosavePause_;     // restarted by every change: a store after a pause
  QTimer autosaveDeadline_;  // from the first change not yet stored
  bool autosaveWaiting_ = false;
  void GuardHelpText();
};

// Unit-level values.
extern TForm1* Form1;
extern const QString TitleText;
extern std::int32_t CurrentSheet;
extern bool ClosingSheet;
extern QPoint DragOrigin;
// Set while the editor holds text that is not the shown sheet's own: the
// sheet's file could not be read, or the help text stands where a sheet file
// exists or under a number outside the tabs. That text is not stored under
// the sheet's number unless the user edits it.
extern bool ShownSheetUnread;

// A store follows a pause in typing this long, and comes at the latest this
// long after the first change not yet stored: the other half second of the
// two is for copying, encoding, writing and flushing a large sheet, also on
// a busy machine.
inline constexpr std::chrono::milliseconds kAutosavePause{500};
inline constexpr std::chrono::milliseconds kAutosaveDeadline{1500};

// More tabs than this are never rebuilt at start (no real use reaches it).
inline constexpr std::int32_t kMaxTabCount = 10000;

// The help text the editor holds when the window is built, with CR LF breaks.
extern const char* const kHelpText;
// The credit line lettered into the title bar.
extern const QString kCreditLine;
