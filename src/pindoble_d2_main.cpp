#include "pindoble_d2_main.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <cstdio>
#include <ctime>
#include <exception>
#include <optional>
#include <utility>

#include "TApplication.h"
#include "TIniFile.h"
#include "TScreen.h"
#include "TScreenCanvas.h"
#include "accessibility.h"
#include "bar_layout.h"
#include "find_bar.h"
#include "history_bar.h"
#include "folders.h"
#include "rescue_file.h"
#include "setting_values.h"
#include "sheet_files.h"
#include "sheet_history.h"
#include "sheet_paths.h"
#include "sheet_stamps.h"
#include "termination.h"
#include "title_lettering.h"
#include "trash.h"

TForm1* Form1 = nullptr;
const QString TitleText = QStringLiteral("Pindoble v1.1");

const char* const kHelpText =
    "Pindoble\r\n"
    "--------\r\n"
    "(c) 2026 the Pindoble developers, for the Linux desktop.\r\n"
    "\r\n"
    "\r\n"
    "Pindoble is a small tool to make notes.\r\n"
    "You can keep it somewhere in a corner of your screen while your working and need to jot down some data.\r\n"
    "It is designed specifically for this function so it has no advanced features you'll find in text editors.\r\n"
    "The window can be made small enough to not be in the way and you can save and load your notes to a separate "
    "textfile.\r\n"
    "\r\n"
    "\r\n"
    "Here is what the buttons do:\r\n"
    "\r\n"
    "On top\r\n"
    "If this button is down, the window wiil stay on top of (most) other windows.\r\n"
    "\r\n"
    "Title\r\n"
    "Release this button down to make the titlebar disappear. This way the window is smaller and can not be "
    "resized. You can still drag it by the edges.\r\n"
    "\r\n"
    "Keep\r\n"
    "If this button is down Pindoble will remember all your notes and load them on the next session.\r\n"
    "Otherwise all your notes will be lost when the program is closed.\r\n"
    "\r\n"
    "New\r\n"
    "Open a new tab with an empty text sheet. Helps to organize your notes.\r\n"
    "\r\n"
    "Close\r\n"
    "Close a tab if you no longer need it.\r\n"
    "\r\n"
    "Load\r\n"
    "Load text from a file into a new sheet.\r\n"
    "\r\n"
    "Save\r\n"
    "Save the text on one sheet to a textfile. Handy if you want to keep part of your notes, but not all.\r\n"
    "\r\n"
    "+Font & -Font\r\n"
    "Resizes the font. The Font button lets you pick another font.\r\n"
    "\r\n"
    "Exit\r\n"
    "When the program closes all settings are stored. The notes will only be stored if the Keep button is "
    "down.\r\n"
    "\r\n"
    "Notes 2016: \r\n"
    "- After rediscovering this little program I noticed it didn't always save the text in the open tab. That is "
    "fixed now. :)\r\n"
    "- In case you're wondering: data is stored in $Users>[Current User]>AppData>Local>Temp in plain text files "
    "with the extension .pnb.\r\n"
    "- Would you like a newer version? Ask for one by e-mail at pindoble@example.org.";

const QString kCreditLine = QStringLiteral("(c) 2026 the Pindoble developers");

namespace {

constexpr std::string_view kWord = "Darozorod";

// A switch shows its state by bevel and caption style together: lowered and
// italic when on, raised and regular when off.
void ShowSwitch(TPanel* sw, bool on) {
  sw->SetBevelOuter(on ? bvLowered : bvRaised);
  sw->Font.SetStyle(on ? TFontStyles{fsItalic} : 0u);
}

std::string Utf8(const QString& s) { return s.toStdString(); }

// The caret goes to the help text's first empty line, below its heading:
// a first note typed at once stands on a line of its own, at the top, and
// the help text stays whole around it.
void PlaceCaretForFirstNote(TMemo* memo) {
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    if (!block.text().isEmpty()) continue;
    QTextCursor caret(block);
    memo->setTextCursor(caret);
    return;
  }
}

// The title bar's lettering: the word embossed, the credit line beside it,
// each character where LayOutTitleLettering puts it. The screen's font changes
// only where the next character needs another one.
void LetterTitleBar(TScreenCanvas& screen) {
  const unsigned highlight = ColorToQColor(clBtnHighlight).rgb() & 0xFFFFFF;
  const unsigned face = ColorToQColor(clBtnFace).rgb() & 0xFFFFFF;
  std::optional<LetterFont> current;
  auto use = [&](LetterFont f) {
    if (current == f) return;
    const LetterLook look = LookOf(f, false, highlight, face);
    screen.SetFont(look.face, look.points, look.bold, false);
    current = f;
  };
  use(LetterFont::Word);
  const int wordHeight = screen.TextHeight();
  auto measure = [&](LetterFont f, const QString& ch) {
    use(f);
    return screen.TextWidth(ch);
  };
  // The window manager's caption, which most managers centre: its bold
  // title font runs up to a quarter wider than the word's. The window's own
  // band puts its caption after the lettering.
  std::optional<int> captionWidth;
  if (!screen.OnOwnTitleBand()) captionWidth = screen.TextWidth(TitleText) * 5 / 4;
  // In screen pixels, which the window's own measures are not at a scale factor.
  const QRect outer = screen.WindowRect();
  const auto letters = LayOutTitleLettering(outer.left(), outer.top(), outer.width(), outer.height(),
                                            screen.WindowClientHeight(),
                                            QString::fromLatin1(kWord.data(), static_cast<qsizetype>(kWord.size())),
                                            kCreditLine, {wordHeight, measure}, captionWidth);
  for (const Letter& l : letters) {
    use(l.font);
    screen.TextOut(l.x, l.y, l.text, LookOf(l.font, l.shadow, highlight, face).rgb);
  }
}

}  // namespace

TForm1::TForm1() {
  Form1 = this;
  // The controls get the window font once the start has given its face.
  HoldFont();
  BuildForm();
  WireEvents();
  autosave_ = new Autosave(this, Memo1->document(), [this] { AutosaveShownSheet(); });
  shown_ = new ShownSheet(this, Memo1, TabControl1, currentSheet_, *autosave_);
  HistoryBar1 = new HistoryBar(Panel1, Memo1, *shown_, currentSheet_);
  // What was typed is stored before a modal opens, and at an exit without a
  // close: the editor's text is the user's, and even a broken X connection
  // must not lose it. Never in the middle of Close, whose renumbering may
  // have given the shown sheet's number to another sheet.
  TApplication::SetBeforeModal([this] {
    if (!ClosingSheet) shown_->StoreBeforeModal();
  });
  ArmExitHook([this] {
    HistoryBar1->Close();  // the current text, not an earlier one, is stored
    if (!ClosingSheet) shown_->Store();
  });

  TApplication::Dispatch([this] { FormCreate(this); });
  ReleaseFont();  // a start cut short still shows its controls in the window font
}

TForm1::~TForm1() {
  DisarmExitHook();
  TApplication::SetBeforeModal({});
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildForm() {
  SetCaption(TitleText);
  Font.SetName(QStringLiteral("Small Fonts"));
  Font.SetHeight(-9);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Button);
  move(184, 112);
  resize(680, 441);

  Panel0 = new TPanel(this);
  Panel0->SetBounds(0, 0, 680, 441);
  SetAlign(Panel0, alClient);
  Panel0->SetBevelOuter(bvNone);
  Panel0->SetBevelWidth(2);

  TabControl1 = new TTabControl(Panel0);
  TabControl1->setGeometry(0, 0, 680, 421);
  SetAlign(TabControl1, alClient);
  TabControl1->SetTabHeight(12);
  TabControl1->SetTabWidth(24);

  Memo1 = new TMemo(TabControl1);
  Memo1->SetBounds(6, 24, 668, 392);
  TabControl1->SetPage(Memo1, QMargins(6, 24, 6, 5));
  // Its text, the help text, comes with the window font (FormCreate).

  Panel1 = new TPanel(Panel0);
  Panel1->SetBounds(0, 421, 680, 20);
  SetAlign(Panel1, alBottom);
  Panel1->SetBevelOuter(bvLowered);

  auto makeButton = [this](int left, const char* caption) {
    auto* b = new TButton(Panel1);
    b->SetBounds(left, 4, 75, 16);
    b->SetCaption(QString::fromLatin1(caption));
    return b;
  };
  auto makeSwitch = [this](int left, const char* caption, TBevelCut bevel) {
    auto* p = new TPanel(Panel1);
    p->SetBounds(left, 4, 32, 16);
    p->SetCaption(QString::fromLatin1(caption));
    p->SetBevelOuter(bevel);
    return p;
  };
  Button1 = makeButton(106, "New");
  Button2 = makeButton(178, "Close");
  Button3 = makeButton(258, "Load");
  Button4 = makeButton(330, "Save");
  Button5 = makeButton(378, "-");
  Button6 = makeButton(458, "Font");
  Panel2 = makeSwitch(2, "On top", bvRaised);
  Panel3 = makeSwitch(36, "Title", bvLowered);
  Button7 = makeButton(538, "+");
  Panel4 = makeSwitch(68, "Keep", bvLowered);
  Button8 = makeButton(610, "Exit");

  // What assistive technology reads out: the full captions whatever the bar
  // shows, and the font buttons by what they do.
  Button5->setAccessibleName(QStringLiteral("Smaller font"));
  Button7->setAccessibleName(QStringLiteral("Larger font"));
  for (TButton* b : {Button1, Button2, Button3, Button4, Button6, Button8}) b->setAccessibleName(b->Caption());
  for (TPanel* sw : {Panel2, Panel3, Panel4}) sw->SetActsAsSwitch(true);
  TabControl1->setAccessibleName(QStringLiteral("Sheets"));
  Memo1->setAccessibleName(QStringLiteral("Note"));
  // What each control does and its keys, on hovering or Tab; screen readers
  // read the same text as the control's description.
  const std::pair<QWidget*, const char*> toolTips[] = {
      {TabControl1,
       "Next sheet (Ctrl+PageDown), previous sheet (Ctrl+PageUp); Ctrl+F finds in all sheets; Ctrl+H shows the "
       "sheet's earlier texts"},
      {Panel2, "Keep the window above other windows"},
      {Panel3, "Show the title bar; without it, drag the window by its edge"},
      {Panel4, "Keep the notes for the next start"},
      {Button1, "New sheet (Ctrl+N)"},
      {Button2, "Close sheet (Ctrl+W); reopen with Ctrl+Shift+T"},
      {Button3, "Load a text file into a new sheet (Ctrl+O)"},
      {Button4, "Save the shown sheet to a text file (Ctrl+S)"},
      {Button5, "Smaller fonts (Ctrl+minus)"},
      {Button6, "Pick the editor's font"},
      {Button7, "Larger fonts (Ctrl+plus)"},
      {Button8, "Exit Pindoble"},
  };
  for (const auto& [control, tip] : toolTips) {
    control->setToolTip(QString::fromUtf8(tip));
    ShowToolTipOnTabFocus(control);
  }
  // Tab goes round as the controls lie on the screen: strip, editor, the
  // switches, then the buttons from left to right.
  QWidget* const tabOrder[] = {TabControl1, Memo1, Panel2, Panel3, Panel4, Button1, Button2,
                               Button3, Button4, Button5, Button6, Button7, Button8};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

  for (TFileDialog* d : {static_cast<TFileDialog*>(&OpenDialog1), static_cast<TFileDialog*>(&SaveDialog1)}) {
    d->DefaultExt = QStringLiteral("txt");
    d->Filter = QStringLiteral("TXT-files (*.txt)|*.txt|All files (*.*)|*.*");
    d->FilterIndex = 1;
  }
  Font.OnChange();  // every control starts with the window font

  // A match in another sheet is reached as a click on its tab would reach it.
  FindBar1 = new FindBar(Panel1, Memo1,
                         {[this] { return CurrentSheet; }, [this] { return TabControl1->Tabs.Count(); },
                          [](std::int32_t n) { return SheetPath(n); },
                          [this](std::int32_t n) {
                            TabControl1->UserSelectTab(n);
                            return CurrentSheet == n && !shown_->Unread();
                          }});
}

void TForm1::WireEvents() {
  OnShow = [this] { FormShow(this); };
  OnResize = [this] { FormResize(this); };
  OnPaint = [this] { FormPaint(this); };
  OnClose = [this] { FormClose(this); };
  Panel0->OnMouseDown = [this](Qt::MouseButton b, int x, int y) { Panel0MouseDown(Panel0, b, x, y); };
  Panel0->OnMouseMove = [this](int x, int y) { Panel0MouseMove(Panel0, x, y); };
  TabControl1->OnChange = [this] { TabControl1Change(TabControl1); };
  Button1->OnClick = [this] { Button1Click(Button1); };
  Button2->OnClick = [this] { Button2Click(Button2); };
  Button3->OnClick = [this] { Button3Click(Button3); };
  Button4->OnClick = [this] { Button4Click(Button4); };
  Button5->OnClick = [this] { Button5Click(Button5); };
  Button6->OnClick = [this] { Button6Click(Button6); };
  Button7->OnClick = [this] { Button5Click(Button7); };
  Button8->OnClick = [this] { Button8Click(Button8); };
  Panel2->OnClick = [this] { Panel2Click(Panel2); };
  Panel3->OnClick = [this] { Panel3Click(Panel3); };
  Panel4->OnClick = [this] { Panel4Click(Panel4); };

  WireShortcuts();
}

// Shortcuts as GNOME and KDE programs have them. A button's shortcut presses
// the button, so it runs the same handler the same way as a click; the
// tooltips in BuildForm name each of them.
void TForm1::WireShortcuts() {
  auto press = [](TButton* b) -> std::function<void()> { return [b] { b->click(); }; };
  // From a switch or button, the focus goes to the editor with the sheet
  // now shown, where a screen reader speaks which sheet that is.
  auto adjacentSheet = [this](int step) -> std::function<void()> {
    return [this, step] {
      const int before = TabControl1->TabIndex();
      TabControl1->UserSelectAdjacent(step);
      if (TabControl1->TabIndex() != before && !TabControl1->hasFocus()) Memo1->setFocus(Qt::ShortcutFocusReason);
    };
  };
  const std::pair<QKeySequence, std::function<void()>> shortcuts[] = {
      {Qt::CTRL | Qt::Key_PageDown, adjacentSheet(1)},
      {Qt::CTRL | Qt::Key_PageUp, adjacentSheet(-1)},
      {Qt::CTRL | Qt::Key_N, press(Button1)},
      {Qt::CTRL | Qt::Key_W, press(Button2)},
      {Qt::CTRL | Qt::Key_O, press(Button3)},
      {Qt::CTRL | Qt::Key_S, press(Button4)},
      {Qt::CTRL | Qt::Key_Minus, press(Button5)},
      {Qt::CTRL | Qt::Key_Plus, press(Button7)},
      {Qt::CTRL | Qt::Key_Equal, press(Button7)},  // "+" shares its key with "=" on most layouts
      {Qt::CTRL | Qt::Key_F, [this] { HistoryBar1->Close(); FindBar1->Open(); }},
      {Qt::Key_F3, [this] { HistoryBar1->Close(); FindBar1->FindAgain(true); }},
      {Qt::SHIFT | Qt::Key_F3, [this] { HistoryBar1->Close(); FindBar1->FindAgain(false); }},
      {Qt::CTRL | Qt::Key_H, [this] { TApplication::Dispatch([this] { ShowHistory(this); }); }},
      {Qt::CTRL | Qt::SHIFT | Qt::Key_T, [this] { TApplication::Dispatch([this] { ReopenClosedSheet(this); }); }},
  };
  for (const auto& [keys, run] : shortcuts) connect(new QShortcut(keys, this), &QShortcut::activated, this, run);
}

void TForm1::AutosaveShownSheet() { shown_->AutosaveStore(); }

bool TForm1::ShownSheetUnread() const { return shown_->Unread(); }

// The one place the shown sheet changes: its tab is selected (none for a
// number outside the tabs) and the editor's text belongs to it from here on.
void TForm1::SelectSheet(std::int32_t number) {
  TabControl1->SetTabIndex(number);
  currentSheet_ = number;
  NameShownSheet();
  shown_->Watch();
}

// The editor's name tells a screen reader's user which sheet it shows, and
// is spoken when that changes while the editor has the focus. The tab's
// caption, then its place among the tabs as screen readers count.
void TForm1::NameShownSheet() {
  const int count = TabControl1->Tabs.Count();
  const bool tab = CurrentSheet >= 0 && CurrentSheet < count;
  SetSpokenName(Memo1, tab ? QStringLiteral("Note, sheet %1, %2 of %3")
                                 .arg(TabControl1->Tabs[CurrentSheet])
                                 .arg(CurrentSheet + 1)
                                 .arg(count)
                           : QStringLiteral("Note, sheet %1").arg(CurrentSheet));
}

// New: the new sheet takes the next number. A file already there (restored
// from the trash, or typed into under a hand-edited number) is that sheet's
// text and is shown, never emptied. False when it took over such a file.
bool TForm1::AddSheet() {
  shown_->Store();
  TabControl1->Tabs.Add(QString::number(TabControl1->Tabs.Count()));
  SelectSheet(TabControl1->Tabs.Count() - 1);
  Memo1->setFocus();
  if (shown_->LoadIfFileExists()) {
    shown_->AddTabsForUncountedSheets();
    return false;
  }
  shown_->StartEmpty();
  return true;
}

void TForm1::FormCreate(QObject*) {
  ShowFirstSheet();
  // Whatever fails on the way, the help text is kept from replacing a sheet's
  // file before the failure is reported.
  std::exception_ptr failure;
  bool sheetLoaded = false;
  try {
    sheetLoaded = RestoreFromSettings();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!sheetLoaded) shown_->GuardHelpText();
  if (failure) std::rethrow_exception(failure);
  NameShownSheet();  // tabs for left-over sheet files may have come after the selection
  Resize();
}

// One tab, sheet 0 shown with the help text, until the settings say more.
void TForm1::ShowFirstSheet() {
  TabControl1->Tabs.Add(QStringLiteral("0"));
  Font.SetName(QStringLiteral("arial"));
  ReleaseFont();
  // Laid out once, in the face it is shown in: laid out in the face the
  // controls are made with, it cost several milliseconds more at each start.
  Memo1->Lines.SetText(kHelpText);
  PlaceCaretForFirstNote(Memo1);
  SelectSheet(0);
}

// The settings as the last exit left them, and the sheets; true when the
// shown sheet's file was loaded.
bool TForm1::RestoreFromSettings() {
  TIniFile SettingsFile(kSettingsFileName);
  SettingsFile.ReadFromOneCopy();
  RestoreEditorFont(SettingsFile);
  RestoreSwitches(SettingsFile);
  RestorePlace(SettingsFile);
  Font.SetSize(SettingsFile.ReadInteger(Key::font));
  RestoreSheets(SettingsFile);
  return shown_->LoadIfFileExists();
}

void TForm1::RestoreEditorFont(const TIniFile& settings) {
  TFont& editor = Memo1->Font;
  editor.SetName(QString::fromStdString(settings.ReadText(Key::fontname)));
  editor.SetSize(settings.ReadInteger(Key::fontsize));
  editor.SetColor(TextToColor(settings.ReadText(Key::fontcolor)));
  if (auto style = CodeToStyle(settings.ReadInteger(Key::fontstyle)))
    editor.SetStyle((style->bold ? TFontStyles{fsBold} : 0u) | (style->italic ? TFontStyles{fsItalic} : 0u));
}

void TForm1::RestoreSwitches(const TIniFile& settings) {
  const bool onTop = settings.ReadInteger(Key::ontop) == 1;
  ShowSwitch(Panel2, onTop);
  SetFormStyle(onTop ? fsStayOnTop : fsNormal);
  const bool title = settings.ReadInteger(Key::title) == 1;
  ShowSwitch(Panel3, title);
  SetBorderStyle(title ? bsSizeable : bsNone);
  Panel0->SetBevelOuter(title ? bvNone : bvRaised);
  ShowSwitch(Panel4, settings.ReadInteger(Key::keep) == 1);
}

void TForm1::RestorePlace(const TIniFile& settings) {
  SetClientWidth(settings.ReadInteger(Key::width));
  SetClientHeight(settings.ReadInteger(Key::height));
  // The centred default needs the outer size, which only the window manager
  // knows before the window is shown: ask it only when the default is used.
  const auto left = settings.ReadIntegerIfSet(Key::left);
  SetLeft(left ? *left : (Screen::Width() - Width()) / 2);
  const auto top = settings.ReadIntegerIfSet(Key::top);
  SetTop(top ? *top : (Screen::Height() - Height()) / 2);
  // A place on a screen that is gone would hide the window for good.
  KeepReachable();
}

// With Keep on, the tabs and the shown sheet of the last exit. With Keep off a
// normal exit leaves no sheet file: one found here holds the text of a
// session that crashed, which the help text would replace, and sheet 0 shows it.
void TForm1::RestoreSheets(const TIniFile& settings) {
  const bool keep = Panel4->BevelOuter() == bvLowered;
  std::int32_t shown = 0;
  if (keep) {
    const std::int32_t n = std::min(settings.ReadInteger(Key::tabcount), kMaxTabCount);
    while (TabControl1->Tabs.Count() < n) TabControl1->Tabs.Add(QString::number(TabControl1->Tabs.Count()));
    shown = settings.ReadInteger(Key::tabnum);
  }
  shown_->AddTabsForEverySheetFile(shown);
  if (keep) SelectSheet(shown);
}

void TForm1::FormShow(QObject*) {
  Resize();
  Memo1->setFocus();  // keys typed at once go into the sheet
}

void TForm1::FormResize(QObject*) {
  // Every text is measured in the window font, whichever control shows it.
  const BarMeasures measures{Canvas.TextHeight(QStringLiteral("Caption")),
                             Canvas.TextWidth(Panel2->Caption() + QLatin1Char(' ')),
                             Canvas.TextWidth(QStringLiteral("Close"))};
  const BarLayout bar = ComputeBarLayout(Font.Size(), Panel1->Width(), measures);

  TPanel* const switches[] = {Panel2, Panel3, Panel4};
  TButton* const buttons[] = {Button1, Button2, Button3, Button4, Button5, Button6, Button7, Button8};
  for (TPanel* sw : switches) sw->Font.SetSize(bar.switchFontSize);
  Panel1->SetHeight(bar.barHeight);
  for (TButton* b : buttons) b->SetHeight(bar.controlHeight);
  TabControl1->SetTabHeight(bar.controlHeight);
  for (int i = 0; i < 3; ++i) {
    switches[i]->SetHeight(bar.controlHeight);
    switches[i]->SetWidth(bar.switchWidth);
    switches[i]->SetLeft(bar.switchLeft[i]);
  }
  const auto& captions = bar.shortCaptions ? kShortCaptions : kFullCaptions;
  for (int i = 0; i < 8; ++i) {
    buttons[i]->SetWidth(bar.buttonWidth[i]);
    buttons[i]->SetLeft(bar.buttonLeft[i]);
    buttons[i]->SetCaption(QString::fromLatin1(captions[i]));
  }

  FormPaint(this);
}

void TForm1::FormPaint(QObject*) {
  if (Panel3->BevelOuter() == bvRaised) return;
  SetCaption(TitleText);
  // No screen to letter on (before the window is on the screen, where the
  // first expose letters it; offscreen); the window's own title band is
  // lettered whenever it shows.
  TScreenCanvas screen(this);
  if (!screen.Ok()) return;
  LetterTitleBar(screen);
}

void TForm1::FormClose(QObject*) {
  HistoryBar1->Close();
  try {
    shown_->Store();
  } catch (const std::exception&) {
    // At a logout or shutdown nobody can answer a box, and the window cannot
    // stay: the text goes to a rescue file and the close goes on.
    if (!SessionEnding()) throw;
    const std::string rescue = WriteRescueFile(Memo1->Lines.Text(), RescueFolders(), std::time(nullptr));
    if (rescue.empty())
      std::fputs("pindoble: the shown sheet could not be stored, nor its text kept in a rescue file\n", stderr);
    else
      std::fprintf(stderr, "pindoble: the shown sheet could not be stored; its text is in %s\n", rescue.c_str());
  }
  // The help text comes back at every start: no use in the trash.
  if (Panel4->BevelOuter() == bvRaised) {
    PurgeSheetFiles(kHelpText);
    RetireAllSheetHistories();  // the sheets are gone; their histories go aside
  }
  {
    TIniFile SettingsFile(kSettingsFileName);
    // One replace of the file for all fourteen keys: a crash leaves the old
    // settings or the new ones, never a mix.
    SettingsFile.CollectWrites();
    const TFont& editor = Memo1->Font;
    SettingsFile.WriteText(Key::fontname, Utf8(editor.Name()));
    SettingsFile.WriteInteger(Key::fontsize, editor.Size());
    SettingsFile.WriteText(Key::fontcolor, ColorToText(editor.Color()));
    SettingsFile.WriteInteger(Key::fontstyle, StyleToCode(editor.Style() & fsBold, editor.Style() & fsItalic));
    SettingsFile.WriteInteger(Key::ontop, Panel2->SwitchOn() ? 1 : 0);
    SettingsFile.WriteInteger(Key::title, Panel3->SwitchOn() ? 1 : 0);
    SettingsFile.WriteInteger(Key::keep, Panel4->SwitchOn() ? 1 : 0);
    SettingsFile.WriteInteger(Key::width, ClientWidth());
    SettingsFile.WriteInteger(Key::height, ClientHeight());
    SettingsFile.WriteInteger(Key::left, Left());
    SettingsFile.WriteInteger(Key::top, Top());
    SettingsFile.WriteInteger(Key::font, Font.Size());
    SettingsFile.WriteInteger(Key::tabcount, TabControl1->Tabs.Count());
    SettingsFile.WriteInteger(Key::tabnum, CurrentSheet);
    SettingsFile.WriteCollected();
  }
  // Closed normally: nothing is left for the exit hook to store.
  DisarmExitHook();
}

// The pointer on the screen: the window system's live answer, else the
// point of Panel0 that the event names, placed where the window is.
QPoint TForm1::PointerOnScreen(int X, int Y) const {
  if (const std::optional<QPoint> live = MousePointerOnScreen()) return *live;
  return QPoint(Left(), Top()) + Panel0->mapTo(this, QPoint(X, Y)) +
         QPoint(FrameExtents().left(), FrameExtents().top());
}

void TForm1::Panel0MouseDown(QObject*, Qt::MouseButton Button, int X, int Y) {
  DragOrigin = QPoint(X, Y);
  DragStartedAt = DragStart{QPoint(Left(), Top()), PointerOnScreen(X, Y)};
  // Where only the compositor may move windows (Wayland), it takes the drag.
  if (Button == Qt::LeftButton) BeginSystemMove();
}

void TForm1::Panel0MouseMove(QObject*, int X, int Y) {
  if (!LeftMouseButtonDown()) return;
  // A tiling manager holds the window: no place of the user's to change.
  if (InTile()) return;
  // A move before any press: the press was at DragOrigin, where the window is now.
  if (!DragStartedAt)
    DragStartedAt = DragStart{QPoint(Left(), Top()), PointerOnScreen(DragOrigin.x(), DragOrigin.y())};
  const QPoint place = DragStartedAt->place + PointerOnScreen(X, Y) - DragStartedAt->pointer;
  SetLeft(place.x());
  SetTop(place.y());
}

void TForm1::TabControl1Change(QObject*) {
  if (ClosingSheet) return;
  HistoryBar1->Close();
  shown_->AddTabsForUncountedSheets();  // a sheet restored meanwhile gets its tab
  shown_->Store();
  SelectSheet(TabControl1->TabIndex());  // the tab the user chose
  shown_->Load();
}

void TForm1::Button1Click(QObject*) {
  HistoryBar1->Close();
  AddSheet();
}

void TForm1::Button2Click(QObject*) {
  struct ClosingScope {
    bool& closing;
    explicit ClosingScope(bool& flag) : closing(flag) { closing = true; }
    ~ClosingScope() { closing = false; }
  } closing(ClosingSheet);
  HistoryBar1->Close();
  Memo1->setFocus();
  shown_->AddTabsForUncountedSheets();  // a sheet restored meanwhile is renumbered with the rest
  // The closed sheet goes to the trash as the user last saw it. Its store may
  // keep another program's text as a new last sheet: counted below.
  const int closed = TabControl1->Tabs.Count() <= 1 ? 0 : TabControl1->TabIndex();
  if (closed == CurrentSheet && Memo1->document()->isModified()) shown_->Store();
  const int count = TabControl1->Tabs.Count();
  if (count <= 1) {
    TrashedPlace place;
    const TrashResult trashed = TrashSheetFileBeforeEmptying(0, &place);
    // The history goes with the text; a sheet left as it was keeps it.
    closedSheets_.Remember(place, trashed == TrashResult::Failed ? std::string() : RetireSheetHistory(0));
    Memo1->Lines.Clear();
    WriteTextFile(TempFolder() + "0.pnb", Memo1->Lines.Text());
    return;
  }
  int number = TabControl1->TabIndex();
  if (number < 0) return;  // no sheet selected: nothing to close
  TrashedPlace place;
  const TrashResult trashed = TrashSheetFile(number, &place);
  closedSheets_.Remember(place, trashed == TrashResult::Failed ? std::string() : RetireSheetHistory(number));
  ForgetStamp(SheetPath(number));
  for (int a = number; a <= count - 2; ++a) {
    if (RenameSheetFile(a + 1, a))
      MoveSheetHistory(a + 1, a);  // a sheet's history follows its number
    else
      TApplication::MessageBox(QStringLiteral("Something went wrong with reordering your notes.\n\rSome data might be lost."));
  }
  TabControl1->Tabs.Delete(count - 1);
  if (number >= count - 1) number = count - 2;
  // Select the sheet before loading it: should the load fail, the editor's
  // text is still kept from being stored over that sheet's file.
  SelectSheet(number);
  shown_->Load();
}

void TForm1::Button3Click(QObject*) {
  HistoryBar1->Close();
  TIniFile SettingsFile(kSettingsFileName);
  OpenDialog1.SetInitialDir(QString::fromStdString(SettingsFile.ReadText(Key::indir)));
  if (!OpenDialog1.Execute()) return;
  // New; should it have found a sheet file of its number, that sheet keeps
  // its text and the next New makes the empty one.
  if (!AddSheet()) AddSheet();
  Memo1->Lines.SetText(ReadTextFile(Utf8(OpenDialog1.FileName)));
  shown_->Store();  // in its sheet file at once, not at the next switch
  SettingsFile.WriteText(Key::indir, ParentFolder(Utf8(OpenDialog1.FileName)));
}

void TForm1::Button4Click(QObject*) {
  HistoryBar1->Close();
  TIniFile SettingsFile(kSettingsFileName);
  SaveDialog1.SetInitialDir(QString::fromStdString(SettingsFile.ReadText(Key::outdir)));
  if (!SaveDialog1.Execute()) return;
  WriteTextFile(Utf8(SaveDialog1.FileName), Memo1->Lines.Text());
  SettingsFile.WriteText(Key::outdir, ParentFolder(Utf8(SaveDialog1.FileName)));
}

void TForm1::Button5Click(QObject* Sender) {
  const int d = Sender == Button5 ? -1 : 1;
  Font.SetSize(Font.Size() + d);
  Memo1->Font.SetSize(Memo1->Font.Size() + d);
  Resize();
}

void TForm1::Button6Click(QObject*) {
  FontDialog1.Font.Assign(Memo1->Font);
  if (!FontDialog1.Execute()) return;
  const std::int32_t colour = Memo1->Font.Color();
  Memo1->Font.Assign(FontDialog1.Font);
  if (!FontDialog1.ColorChanged) Memo1->Font.SetColor(colour);
}

void TForm1::Button8Click(QObject*) { close(); }

void TForm1::Panel2Click(QObject*) {
  const bool on = !Panel2->SwitchOn();
  ShowSwitch(Panel2, on);
  SetFormStyle(on ? fsStayOnTop : fsNormal);
}

void TForm1::Panel3Click(QObject*) {
  const bool on = !Panel3->SwitchOn();
  ShowSwitch(Panel3, on);
  SetBorderStyle(on ? bsSizeable : bsNone);
  Panel0->SetBevelOuter(on ? bvNone : bvRaised);
  Resize();
}

void TForm1::Panel4Click(QObject*) {
  ShowSwitch(Panel4, !Panel4->SwitchOn());
  Resize();
}

// The most recently closed sheet comes back as a new last sheet, its file
// taken back from where Close put it; the shown sheet is stored first, as
// New does.
void TForm1::ReopenClosedSheet(QObject*) {
  if (closedSheets_.Empty()) return;
  HistoryBar1->Close();
  shown_->Store();
  const std::int32_t number = TabControl1->Tabs.Count();
  std::string history;
  if (closedSheets_.ReopenAs(SheetPath(number), &history) == ClosedSheets::Result::NothingClosed) return;
  AdoptSheetHistory(history, number);  // with its earlier texts
  TabControl1->Tabs.Add(QString::number(number));
  SelectSheet(number);
  Memo1->setFocus();
  shown_->Load();
}

// Ctrl+H: the shown sheet's earlier texts in the bar's place, or back to the
// current text when they are shown. The find field steps aside.
void TForm1::ShowHistory(QObject*) {
  if (!HistoryBar1->IsOpen()) FindBar1->Close();
  HistoryBar1->Toggle();
}
