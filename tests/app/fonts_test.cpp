// The "-", "+" and Font buttons: window and editor font sizes, the font
// dialog's preset and what it hands back, and sizes of 0 and below.
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app_test_support.h"
#include "setting_values.h"

namespace {

// A left that no layout pass gives Button1: seeing it replaced shows a pass ran.
constexpr int kNoLayoutLeft = -999;
// The blue byte is the highest of the three and red the lowest, so 0x80 here is QColor(0, 0,
// 0x80).
constexpr TColor kNavy = 0x00800000;  // clNavy

// Sends a mouse press and release to the middle of the button, so the button needs an area to be
// hit. A button squeezed to width 0 has to be driven with click() instead.
void Press(TButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }

// Draws the whole window off the screen and counts the dark pixels of the
// editor's text area: the sheet's text drawn in whatever the font gives.
int EditorInk(TForm1& f) {
  QImage image(f.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  f.render(&image);
  // The viewport lies inside the memo, so its origin is mapped to window coordinates. These match
  // the image's pixels because the image has the window's size.
  const QWidget* area = f.Memo1->viewport();
  const QRect r(area->mapTo(&f, QPoint(0, 0)), area->size());
  // On qGray's scale white is 255 and black 0, so plain white paper adds nothing to the count and
  // black strokes do.
  int ink = 0;
  // QRect::bottom() and right() are the last row and column inside the rectangle, hence <=. An
  // empty area has bottom below top, runs no pass and gives 0.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) < 160) ++ink;
  return ink;
}

// The cases are built before any form exists, so the button is a pointer to member that the test
// applies to its own form with f.*c.button.
struct StepCase {
  const char* name;
  TButton* TForm1::*button;
  int size;        // both fonts afterwards
  int switchSize;  // the switch captions afterwards
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class SizeSteps : public AppTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SizeSteps, OnePressFromTheDefaultsChangesBothFontsAndLaysOut) {
  const StepCase& c = GetParam();
  TForm1& f = Start();
  Show();
  // The expected sizes 6 and 8 are counted from 7, so another starting size ends the test here.
  ASSERT_EQ(f.Font.Size(), 7);
  ASSERT_EQ(f.Memo1->Font.Size(), 7);
  f.Button1->SetLeft(kNoLayoutLeft);
  Press(f.*c.button);
  EXPECT_EQ(f.Font.Size(), c.size);
  EXPECT_EQ(f.Memo1->Font.Size(), c.size);
  // The switch captions follow the window font down but not up in these cases: window size 6 gives
  // 6, window size 8 gives 7.
  for (TPanel* sw : {f.Panel2, f.Panel3, f.Panel4}) EXPECT_EQ(sw->Font.Size(), c.switchSize);
  EXPECT_NE(f.Button1->Left(), kNoLayoutLeft);
  EXPECT_EQ(f.Panel1->Height(), f.Canvas.TextHeight(QStringLiteral("Caption")) + 12);
  // The buttons and the tabs show the window font, the editor its own.
  EXPECT_EQ(f.Button1->font().pixelSize(), f.Font.ToQFont().pixelSize());
  EXPECT_EQ(f.TabControl1->font().pixelSize(), f.Font.ToQFont().pixelSize());
  EXPECT_EQ(f.Memo1->font().pixelSize(), f.Memo1->Font.ToQFont().pixelSize());
  // The bar's height was checked above with text measured on this canvas. A canvas left with the
  // old font could make that check agree on an old height.
  EXPECT_EQ(f.Canvas.Font.Height(), f.Font.Height());
}

// Each case's name becomes the end of a test name, so it must be unique and made of letters and
// digits only.
INSTANTIATE_TEST_SUITE_P(Fonts, SizeSteps,
                         ::testing::Values(StepCase{"Minus", &TForm1::Button5, 6, 6},
                                           StepCase{"Plus", &TForm1::Button7, 8, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

using Fonts = AppTest;

// The two fonts step by one each and are never set equal: 12 and 7 become 13 and 8, and two
// presses of "-" make them 11 and 6, still 5 apart.
TEST_F(Fonts, DifferenceSetByTheFontDialogIsKeptByPlus) {
  TForm1& f = Start();
  Show();
  // The answer has to be queued before the press, because the dialog opens and is answered while
  // the click is being handled.
  dialogs.fontAnswers.push_back([](TFontDialog& d) { d.Font.SetSize(12); });
  Press(f.Button6);
  EXPECT_EQ(f.Memo1->Font.Size(), 12);
  EXPECT_EQ(f.Font.Size(), 7);
  Press(f.Button7);
  EXPECT_EQ(f.Memo1->Font.Size(), 13);
  EXPECT_EQ(f.Font.Size(), 8);
  Press(f.Button5);
  Press(f.Button5);
  EXPECT_EQ(f.Memo1->Font.Size(), 11);
  EXPECT_EQ(f.Font.Size(), 6);
}

TEST_F(Fonts, MinusCountsThroughZeroToNegativeSizesThatAreStoredAndRestored) {
  TForm1& f = Start();
  Show();
  // The first press takes 7 to 6 and the twelfth reaches -5, so 0 is passed like any other size.
  for (int size = 6; size >= -5; --size) {
    Press(f.Button5);
    ASSERT_EQ(f.Font.Size(), size);
    ASSERT_EQ(f.Memo1->Font.Size(), size);
    EXPECT_EQ(f.Panel2->Font.Size(), size);
    // The window is drawn only at 0 and at the lowest size, to show that the editor still draws
    // visible text there.
    if (size == 0 || size == -5) {
      EXPECT_GT(EditorInk(f), 0) << size;
    }
  }
  EXPECT_EQ(f.Panel1->Height(), f.Canvas.TextHeight(QStringLiteral("Caption")) + 12);
  EXPECT_GT(f.Button1->Width(), 0);
  ASSERT_TRUE(Close());
  // "font" holds the window font's size and "fontsize" the editor's. Both are read after Close(),
  // which stores them.
  EXPECT_EQ(Ini("font"), "-5");
  EXPECT_EQ(Ini("fontsize"), "-5");

  TForm1& again = Start();
  Show();
  EXPECT_EQ(again.Font.Size(), -5);
  EXPECT_EQ(again.Memo1->Font.Size(), -5);
  EXPECT_GT(EditorInk(again), 0);
  // One step up from the restored -5 gives -4, so counting goes on from the stored value.
  Press(again.Button7);
  EXPECT_EQ(again.Font.Size(), -4);
  EXPECT_EQ(again.Memo1->Font.Size(), -4);
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(Fonts, PlusHasNoUpperBound) {
  Settings("font=300\r\nfontsize=1000\r\n");
  TForm1& f = Start();
  Show();
  // The bar has squeezed the buttons to nothing: no pointer can reach "+".
  EXPECT_EQ(f.Button7->Width(), 0);
  f.Button7->click();
  EXPECT_EQ(f.Font.Size(), 301);
  EXPECT_EQ(f.Memo1->Font.Size(), 1001);
  // The bar keeps its height for the new font and leaves the tabs no room.
  EXPECT_EQ(f.Panel1->Height(), f.Canvas.TextHeight(QStringLiteral("Caption")) + 12);
  EXPECT_GT(f.Panel1->Height(), f.ClientHeight());
  EXPECT_EQ(f.TabControl1->height(), 0);
}

// What the scripted dialog saw when it opened.
struct Preset {
  QString name;
  int size = 0;
  TFontStyles style = 0;
  std::int32_t color = 0;
};

// `answer` plays the user by editing the dialog's font. The fields after it are the editor font
// expected once the dialog has closed, also when it was cancelled.
struct DialogCase {
  const char* name;
  std::function<void(TFontDialog&)> answer;  // nullptr: cancelled
  QString fontName;
  int size;
  TFontStyles style;
  std::int32_t color;
};
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

class DialogCases : public AppTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogCases, PresetFromTheEditorAndTakenBackWithoutALayout) {
  const DialogCase& c = GetParam();
  // The stored style code 2 is read as italic, which the preset check below confirms.
  Settings("fontname=courier\r\nfontsize=10\r\nfontcolor=clNavy\r\nfontstyle=2\r\n");
  TForm1& f = Start();
  Show();
  const std::int32_t windowHeight = f.Font.Height();
  f.Button1->SetLeft(kNoLayoutLeft);
  // Stays empty unless the scripted answer runs, so ASSERT_TRUE(seen) also proves that the dialog
  // was opened.
  std::optional<Preset> seen;
  if (c.answer) {
    dialogs.fontAnswers.push_back([&](TFontDialog& d) {
      // The preset must be copied before the case's answer runs, since the answer overwrites the
      // same font.
      seen = Preset{d.Font.Name(), d.Font.Size(), d.Font.Style(), d.Font.Color()};
      c.answer(d);
    });
  } else {
    dialogs.fontAnswers.push_back(nullptr);
  }
  Press(f.Button6);
  // An emptied queue shows that the dialog was asked for. In the cancelled case this is the only
  // sign of it, as no preset is recorded there.
  EXPECT_TRUE(dialogs.fontAnswers.empty());
  if (c.answer) {
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, "courier");
    EXPECT_EQ(seen->size, 10);
    EXPECT_EQ(seen->style, TFontStyles{fsItalic});
    EXPECT_EQ(seen->color, kNavy);
  }

  const TFont& editor = f.Memo1->Font;
  EXPECT_EQ(editor.Name(), c.fontName);
  EXPECT_EQ(editor.Size(), c.size);
  EXPECT_EQ(editor.Style(), c.style);
  EXPECT_EQ(editor.Color(), c.color);
  EXPECT_EQ(f.Memo1->font().bold(), (c.style & fsBold) != 0);  // as shown
  EXPECT_EQ(f.Memo1->font().underline(), (c.style & fsUnderline) != 0);
  // Neither the window font nor the bar changes.
  EXPECT_EQ(f.Font.Height(), windowHeight);
  EXPECT_EQ(f.Button1->Left(), kNoLayoutLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, DialogCases,
    ::testing::Values(
        DialogCase{"ConfirmedColourUntouched",
                   [](TFontDialog& d) {
                     d.Font.SetName(QStringLiteral("Liberation Serif"));
                     d.Font.SetSize(12);
                     d.Font.SetStyle(fsBold);
                   },
                   QStringLiteral("Liberation Serif"), 12, fsBold, kNavy},
        // Only a colour the user picked counts, not the one the dialog reports.
        DialogCase{"ColourReportedButNotPicked", [](TFontDialog& d) { d.Font.SetColor(clRed); },
                   QStringLiteral("courier"), 10, fsItalic, kNavy},
        DialogCase{"ColourPicked",
                   [](TFontDialog& d) {
                     d.Font.SetColor(clRed);
                     d.ColorChanged = true;
                   },
                   QStringLiteral("courier"), 10, fsItalic, clRed},
        DialogCase{"AllEffects",
                   [](TFontDialog& d) { d.Font.SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut); },
                   QStringLiteral("courier"), 10, fsBold | fsItalic | fsUnderline | fsStrikeOut, kNavy},
        DialogCase{"Cancelled", nullptr, QStringLiteral("courier"), 10, fsItalic, kNavy}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fonts, UnderlineAndStrikeOutLastUntilExitBoldAndItalicComeBack) {
  TForm1& f = Start();
  Show();
  dialogs.fontAnswers.push_back(
      [](TFontDialog& d) { d.Font.SetStyle(fsBold | fsItalic | fsUnderline | fsStrikeOut); });
  Press(f.Button6);
  EXPECT_TRUE(f.Memo1->font().underline());
  EXPECT_TRUE(f.Memo1->font().strikeOut());
  Press(f.Button7);  // a size step keeps the style
  EXPECT_TRUE(f.Memo1->font().underline());
  ASSERT_TRUE(Close());
  // StyleToCode takes just two flags, so the stored code has no place for underline or strike out,
  // and the next start brings back bold and italic alone.
  EXPECT_EQ(Ini("fontstyle"), std::to_string(StyleToCode(true, true)));

  TForm1& again = Start();
  EXPECT_EQ(again.Memo1->Font.Style(), TFontStyles{fsBold | fsItalic});
  EXPECT_FALSE(again.Memo1->font().underline());
  EXPECT_FALSE(again.Memo1->font().strikeOut());
}

struct WeightCase {
  int weight;
  bool bold;
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << "weight " << c.weight; }

class WeightCases : public ::testing::TestWithParam<WeightCase> {};

// The limit is tried from both sides: 400 is not bold, 401 is.
TEST_P(WeightCases, BoldOnlyAboveFourHundred) {
  QFont font(QStringLiteral("arial"));
  // Qt has no named weight for 401, so the plain number is cast to the enum.
  font.setWeight(static_cast<QFont::Weight>(GetParam().weight));
  EXPECT_EQ((StylesOf(font) & fsBold) != 0, GetParam().bold);
  // With the bold bit masked out nothing may be left: a weight must not set another style.
  EXPECT_EQ(StylesOf(font) & ~TFontStyles{fsBold}, 0u);
}

INSTANTIATE_TEST_SUITE_P(Fonts, WeightCases,
                         ::testing::Values(WeightCase{100, false}, WeightCase{300, false}, WeightCase{400, false},
                                           WeightCase{401, true}, WeightCase{500, true}, WeightCase{600, true},
                                           WeightCase{900, true}),
                         [](const auto& info) { return "Weight" + std::to_string(info.param.weight); });

TEST(FontStyles, EffectsAndSlantAreTakenAsTheyAre) {
  QFont font(QStringLiteral("arial"));
  font.setItalic(true);
  font.setUnderline(true);
  EXPECT_EQ(StylesOf(font), TFontStyles{fsItalic | fsUnderline});
  // The same font object is used again, so this also shows that effects switched off leave no bits
  // behind.
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(true);
  EXPECT_EQ(StylesOf(font), TFontStyles{fsStrikeOut});
}

// The real dialog, driven from inside its own modal loop.
class RealFontDialog : public AppTest {
 protected:
  // Runs the dialog on `font`; `act` gets the open dialog and closes it.
  bool Run(TFontDialog& dialog, const std::function<void(QFontDialog&)>& act) {
    bool acted = false;
    // ExecuteFont blocks in the dialog's own event loop, so the test can act only from a timer
    // that was started before the call.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      // Until the font dialog is the active modal widget the cast gives null, and the next tick,
      // 10 ms later, tries again.
      if (!box || acted) return;
      // Set before act() runs, because act() may open a second modal loop in which further ticks
      // could otherwise enter it again.
      acted = true;
      poll.stop();
      act(*box);
    });
    poll.start();
    // Cleared first, so that a true value after the call comes from this run of the dialog.
    dialog.ColorChanged = false;
    // Returns once the dialog is closed, so an `act` that leaves it open would keep the test
    // waiting here.
    const bool confirmed = DialogSeam().ExecuteFont(dialog);
    EXPECT_TRUE(acted);
    return confirmed;
  }
  static void Confirm(QFontDialog& box) {
    // The button is looked up by its standard role, which does not depend on its caption.
    box.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }
  static QPushButton* ColourButton(QFontDialog& box) {
    // Found by its caption, so this relies on the English text. The result is null if no button
    // matches, and the caller has to check for that.
    for (QPushButton* b : box.findChildren<QPushButton*>())
      if (b->text().contains(QStringLiteral("Color"))) return b;
    return nullptr;
  }
};

TEST_F(RealFontDialog, OpensOnTheEditorFontAndAnUntouchedOkKeepsIt) {
  TFontDialog dialog;
  dialog.Font.SetName(QStringLiteral("arial"));
  dialog.Font.SetSize(11);
  dialog.Font.SetStyle(fsBold | fsItalic | fsUnderline);
  dialog.Font.SetColor(kNavy);
  QFont shown;
  ASSERT_TRUE(Run(dialog, [&](QFontDialog& box) {
    // Read while the dialog is open and before OK, as `box` is handed over only for the length of
    // this call.
    shown = box.currentFont();
    Confirm(box);
  }));
  // "arial" is listed under the face fontconfig draws it with.
  EXPECT_EQ(shown.family(), QFontInfo(QFont(QStringLiteral("arial"))).family());
  EXPECT_EQ(shown.pointSize(), 11);
  EXPECT_TRUE(shown.bold());
  EXPECT_TRUE(shown.italic());
  EXPECT_TRUE(shown.underline());
  EXPECT_FALSE(shown.strikeOut());

  // The dialog showed the resolved family, yet the name stays "arial": an untouched OK must not
  // write the substitute back.
  EXPECT_EQ(dialog.Font.Name(), "arial");
  EXPECT_EQ(dialog.Font.Size(), 11);
  EXPECT_EQ(dialog.Font.Style(), TFontStyles{fsBold | fsItalic | fsUnderline});
  EXPECT_EQ(dialog.Font.Color(), kNavy);
  EXPECT_FALSE(dialog.ColorChanged);
}

TEST_F(RealFontDialog, SizesItCannotListAreKeptWhenLeftAlone) {
  for (int size : {0, -3, 2000}) {
    TFontDialog dialog;
    dialog.Font.SetName(QStringLiteral("arial"));
    dialog.Font.SetSize(size);
    int shown = 0;
    ASSERT_TRUE(Run(dialog, [&](QFontDialog& box) {
      shown = box.currentFont().pointSize();
      Confirm(box);
    }));
    // The dialog shows the nearest size from 1 to 512: 0 and -3 appear as 1, 2000 as 512. The font
    // must still come back with its own size, not the one shown.
    EXPECT_EQ(shown, std::clamp(size, 1, 512)) << size;
    EXPECT_EQ(dialog.Font.Size(), size);
  }
}

TEST_F(RealFontDialog, ChosenFaceSizeStyleAndColourAreTakenBack) {
  TFontDialog dialog;
  dialog.Font.SetName(QStringLiteral("arial"));
  dialog.Font.SetSize(9);
  ASSERT_TRUE(Run(dialog, [&](QFontDialog& box) {
    QFont chosen(QStringLiteral("Liberation Serif"), 14);
    chosen.setWeight(QFont::Bold);
    chosen.setStrikeOut(true);
    box.setCurrentFont(chosen);
    QPushButton* colour = ColourButton(box);
    ASSERT_NE(colour, nullptr);
    // The colour dialog is modal too: answer it from its own loop.
    QTimer::singleShot(50, [] {
      if (auto* picker = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
        picker->setCurrentColor(QColor(0x12, 0x34, 0x56));
        picker->accept();
      }
    });
    // Does not return until the colour dialog has closed, so the timer that answers it must
    // already be set, and OK can follow only afterwards.
    colour->click();
    Confirm(box);
  }));
  EXPECT_EQ(dialog.Font.Name(), "Liberation Serif");
  EXPECT_EQ(dialog.Font.Size(), 14);
  EXPECT_EQ(dialog.Font.Style(), TFontStyles{fsBold | fsStrikeOut});
  EXPECT_TRUE(dialog.ColorChanged);
  // Red 0x12 ends up in the lowest byte, green 0x34 in the middle and blue 0x56 on top.
  EXPECT_EQ(dialog.Font.Color(), 0x563412);  // 00BBGGRR
}

TEST_F(RealFontDialog, EscapeCancelsAndChangesNothing) {
  TFontDialog dialog;
  dialog.Font.SetName(QStringLiteral("courier"));
  dialog.Font.SetSize(10);
  const std::int32_t height = dialog.Font.Height();
  EXPECT_FALSE(Run(dialog, [](QFontDialog& box) {
    // Changes the font in the dialog first, so that Escape has something to discard.
    box.setCurrentFont(QFont(QStringLiteral("Liberation Serif"), 20));
    QTest::keyClick(&box, Qt::Key_Escape);
  }));
  EXPECT_EQ(dialog.Font.Name(), "courier");
  EXPECT_EQ(dialog.Font.Height(), height);
  EXPECT_FALSE(dialog.ColorChanged);
}

}  // namespace

// A theme whose editor background the font colour would vanish on.
class ThemeColours : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The palette belongs to the whole application, so it is remembered here and put back in
    // TearDown. Otherwise a test's theme would carry over into later tests.
    original = QApplication::palette();
  }
  void TearDown() override {
    AppTest::TearDown();
    QApplication::setPalette(original);
  }
  static void Theme(QColor base, QColor text) {
    QPalette p = QApplication::palette();
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::Text, text);
    QApplication::setPalette(p);
    // Lets an open window handle the pending events of the palette change before a test reads its
    // colours.
    QApplication::processEvents();
  }
  // Reads the text colour from the editor's palette, not from drawn pixels. It needs a form, so
  // Start() must come first.
  QColor Drawn() const { return form->Memo1->palette().color(QPalette::Text); }
  QPalette original;
};

TEST_F(ThemeColours, UnreadableFontColourDrawnInTheThemeTextColourAndStoredUnchanged) {
  const QColor darkBase(0x24, 0x24, 0x24), darkText(0xEE, 0xEE, 0xEE);
  struct Case {
    const char* fontcolor;
    QColor base, text, drawn;
  };
  // On the dark base black gives way to the theme's text colour while yellow stays. On white
  // silver is replaced by black, but navy is readable and stays.
  for (const Case& c : {Case{"clBlack", darkBase, darkText, darkText}, Case{"clYellow", darkBase, darkText, Qt::yellow},
                        Case{"clBlack", Qt::white, Qt::black, Qt::black}, Case{"clSilver", Qt::white, Qt::black, Qt::black},
                        Case{"clNavy", Qt::white, Qt::black, QColor(0, 0, 0x80)}}) {
    // The theme is set before the start, so the window meets it while it is being built.
    Theme(c.base, c.text);
    Settings(std::string("fontcolor=") + c.fontcolor + "\r\n");
    TForm1& f = Start();
    EXPECT_EQ(Drawn(), c.drawn) << c.fontcolor << " on " << c.base.name().toStdString();
    ASSERT_TRUE(Close());
    // The substitute is for drawing only: silver drawn as black is still stored as "clSilver".
    EXPECT_EQ(Ini("fontcolor"), c.fontcolor);
    (void)f;
    // Drops this case's window before the next pass changes the palette, so each case is judged on
    // a newly started form.
    form.reset();
  }
}

TEST_F(ThemeColours, ThemeChangedWhileRunning) {
  Theme(Qt::white, Qt::black);
  Settings("fontcolor=clBlack\r\n");
  Start();
  EXPECT_EQ(Drawn(), QColor(Qt::black));
  // There is no restart in between: the open editor must react to the palette change itself, going
  // from black to 0xEE and back again.
  Theme(QColor(0x24, 0x24, 0x24), QColor(0xEE, 0xEE, 0xEE));
  EXPECT_EQ(Drawn(), QColor(0xEE, 0xEE, 0xEE));
  Theme(Qt::white, Qt::black);
  EXPECT_EQ(Drawn(), QColor(Qt::black));
  // The font itself was never changed: the editor font's colour is black throughout.
  EXPECT_EQ(ColorToText(form->Memo1->Font.Color()), "clBlack");
}
