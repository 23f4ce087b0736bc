// The main window: its controls as the form describes them, and one handler
// per event.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "TButton.h"
#include "TDialogs.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TTabControl.h"
#include "closed_sheets.h"
#include "sheet_stores.h"

class FindBar;
class ShownSheetWatch;
class StoreMark;

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  // Controls, in the order the form declares them, with what each shows.
  // The bar's buttons shorten their captions to one letter when narrow.
  TOpenDialog OpenDialog1;   // Load's file dialog
  TPanel* Panel0;            // fills the window; its raised edge drags it while Title is off
  TTabControl* TabControl1;  // one tab per sheet: "0", "1", ...
  TMemo* Memo1;              // the shown sheet's text
  TPanel* Panel1;            // the button bar
  TButton* Button1;          // "New"
  TButton* Button2;          // "Close"
  TButton* Button3;          // "Load"
  TButton* Button4;          // "Save"
  TButton* Button5;          // "-"
  TButton* Button6;          // "Font"
  TPanel* Panel2;            // "On top" switch
  TPanel* Panel3;            // "Title" switch
  TSaveDialog SaveDialog1;   // Save's file dialog
  TButton* Button7;          // "+"
  TPanel* Panel4;            // "Keep" switch
  TFontDialog FontDialog1;   // Font's dialog
  TButton* Button8;          // "Exit"
  FindBar* FindBar1;         // Ctrl+F's find field, in the bar's place while open

  // Handlers, one per event.
  void FormCreate(QObject* Sender);  // start: settings and sheets restored
  void FormShow(QObject* Sender);
  void FormResize(QObject* Sender);  // the bar's layout pass
  void FormPaint(QObject* Sender);   // the title bar's lettering
  void FormClose(QObject* Sender);   // exit: shown sheet and settings stored
  void Panel0MouseDown(QObject* Sender, Qt::MouseButton Button, int X, int Y);
  void Panel0MouseMove(QObject* Sender, int X, int Y);
  void TabControl1Change(QObject* Sender);  // the user selected another sheet
  void Button1Click(QObject* Sender);       // "New"
  void Button2Click(QObject* Sender);       // "Close"
  void Button3Click(QObject* Sender);       // "Load"
  void Button4Click(QObject* Sender);       // "Save"
  void Button5Click(QObject* Sender);       // "-" and "+"
  void Button6Click(QObject* Sender);       // "Font"
  void Button8Click(QObject* Sender);       // "Exit"
  void Panel2Click(QObject* Sender);        // "On top"
  void Panel3Click(QObject* Sender);        // "Title"
  void Panel4Click(QObject* Sender);        // "Keep"
  void ReopenClosedSheet(QObject* Sender);  // Ctrl+Shift+T

  // Autosave: once the user has changed the shown sheet, its text is stored
  // within two seconds, never while a handler or a modal box runs. If the
  // user changed the shown sheet since its last load or store, copies its
  // text (a large one in slices over the next turns of the event loop) and
  // queues its store; the timers call it once the program is idle.
  void AutosaveShownSheet();

 private:
  void BuildForm();
  void WireEvents();
  void SelectSheet(std::int32_t number);
  void NameShownSheet();
  void StoreShownSheet();
  void LoadShownSheet();
  void SheetEdited();
  void AutosaveDue();

  ClosedSheets closedSheets_;  // what Close put aside this session, for Ctrl+Shift+T

  QTimer autosavePause_;     // restarted by every change: a store after a pause
  QTimer autosaveDeadline_;  // from the first change not yet stored
  bool autosaveWaiting_ = false;
  void GuardHelpText();

  // The shown sheet's file against other programs, and the stores' outcome
  // shown without a box (shown_sheet.cpp). A sheet file is never truncated or
  // replaced unseen: before every store of the shown sheet, what is on disk is
  // compared with what this program last read or wrote there.
  ShownSheetWatch* sheetWatch_ = nullptr;
  StoreMark* storeMark_ = nullptr;
  bool AddSheet();
  void CheckShownSheet();
  bool ClearWayForStore();
  bool KeepTheirsAsNewSheet();
  void ReloadShownSheet();
  void QueueShownSheetStore(std::function<std::string()> bytes);
  void ShownSheetStoreDone(std::uint64_t generation, std::int32_t sheet, StoreOutcome outcome, int error);
  void StoreBeforeModal();
  void WatchShownSheet();
  void NewStoreGeneration();
};

// Gives sheet files that follow the last tab without a gap their tabs.
void AddTabsForUncountedSheets(TTabControl* tabs);

// Values the handlers share.
extern TForm1* Form1;
extern const QString TitleText;
// The sheet whose text the editor holds. Set only by SelectSheet, with the
// selected tab; the two differ only after a switch whose store failed (the
// tab moved, the text did not) or for a hand-edited tabnum outside the tabs.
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
