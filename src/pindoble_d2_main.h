// The main window: its controls and one handler per event. What is stored
// when lives in Autosave and ShownSheet, which the handlers call.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <optional>

#include "TButton.h"
#include "TDialogs.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TTabControl.h"
#include "autosave.h"
#include "closed_sheets.h"
#include "shown_sheet.h"

class FindBar;
class HistoryBar;
class TIniFile;

class TForm1 : public TForm {
 public:
  TForm1();
  ~TForm1() override;

  // The controls, each with what it shows.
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
  HistoryBar* HistoryBar1;   // Ctrl+H's earlier texts of the shown sheet, in the bar's place while open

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
  void ShowHistory(QObject* Sender);        // Ctrl+H

  // The autosave's store (Autosave calls it once the program is idle): if the
  // user changed the shown sheet since its last load or store, its text is
  // copied and its store queued.
  void AutosaveShownSheet();

  // The sheet whose text the editor holds. Set only by SelectSheet, with the
  // selected tab; the two differ only after a switch whose store failed (the
  // tab moved, the text did not) or for a hand-edited tabnum outside the tabs.
  const std::int32_t& CurrentSheet = currentSheet_;
  // True while Close runs: its renumbering may have given the shown sheet's
  // number to another sheet, so nothing stores the shown sheet of its own accord.
  bool ClosingSheet = false;
  // Where a drag of the window by its edge took hold, in Panel0's pixels.
  QPoint DragOrigin{0, 0};
  // The window's place and the pointer on the screen at that press: a drag
  // puts the window at the place plus the pointer's way since, so a window
  // that does not follow (a manager that refuses the move) is never sent
  // further with each move.
  struct DragStart {
    QPoint place;
    QPoint pointer;
  };
  std::optional<DragStart> DragStartedAt;
  // See ShownSheet::Unread.
  bool ShownSheetUnread() const;

 private:
  void BuildForm();
  void WireEvents();
  QPoint PointerOnScreen(int X, int Y) const;
  void WireShortcuts();
  void SelectSheet(std::int32_t number);
  void NameShownSheet();
  bool AddSheet();
  // FormCreate's steps.
  void ShowFirstSheet();
  bool RestoreFromSettings();
  void RestoreEditorFont(const TIniFile& settings);
  void RestoreSwitches(const TIniFile& settings);
  void RestorePlace(const TIniFile& settings);
  void RestoreSheets(const TIniFile& settings);

  std::int32_t currentSheet_ = 0;
  ClosedSheets closedSheets_;  // what Close put aside this session, for Ctrl+Shift+T
  Autosave* autosave_ = nullptr;
  ShownSheet* shown_ = nullptr;
};

// Values the handlers share.
extern TForm1* Form1;
extern const QString TitleText;
// The help text the editor holds when the window is built, with CR LF breaks.
extern const char* const kHelpText;
// The credit line lettered into the title bar.
extern const QString kCreditLine;
