// The On top, Title and Keep switches, dragging the borderless window by its
// edge, and when the title bar gets lettered.
#include <sys/stat.h>

#include <QFontMetrics>
#include <QTest>
#include <QTextCursor>
#include <QWindow>
#include <map>

#include "app_test_support.h"
#include "TScreen.h"

namespace {

// A left that no layout pass gives Button1: seeing it replaced shows a pass ran.
constexpr int kNoLayoutLeft = -999;

struct SwitchCase {
  const char* name;
  TPanel* TForm1::*panel;
  // Whether the window shows the switch's effect as on.
  std::function<bool(const TForm1&)> effectOn;
  bool asksLayout;
};

const SwitchCase kSwitches[] = {
    {"OnTop", &TForm1::Panel2,
     [](const TForm1& f) {
       const bool flag = f.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
       EXPECT_EQ(flag, f.FormStyle() == fsStayOnTop);
       return f.FormStyle() == fsStayOnTop;
     },
     false},
    {"Title", &TForm1::Panel3,
     [](const TForm1& f) {
       const bool frameless = f.windowFlags().testFlag(Qt::FramelessWindowHint);
       EXPECT_EQ(frameless, f.BorderStyle() == bsNone);
       // Panel0 shows its edge exactly while the title bar is gone.
       EXPECT_EQ(f.Panel0->BevelOuter(), f.BorderStyle() == bsNone ? bvRaised : bvNone);
       return f.BorderStyle() == bsSizeable;
     },
     true},
    // Keep has no effect on the window; it is read at exit.
    {"Keep", &TForm1::Panel4, nullptr, true},
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class SwitchFlips : public AppTest, public ::testing::WithParamInterface<SwitchCase> {
 protected:
  // Every switch starts on, so that both directions are seen.
  void SetUp() override {
    AppTest::SetUp();
    Settings("ontop=1\r\ntitle=1\r\nkeep=1\r\n");
  }
  void ExpectShows(const TForm1& f, const TPanel* sw, bool on) {
    EXPECT_EQ(sw->BevelOuter(), on ? bvLowered : bvRaised);
    EXPECT_EQ(sw->Font.Style(), on ? TFontStyles{fsItalic} : 0u);
    EXPECT_EQ(sw->font().italic(), on);  // as drawn
    if (GetParam().effectOn) {
      EXPECT_EQ(GetParam().effectOn(f), on);
    }
  }
};

TEST_P(SwitchFlips, TwoClicksBringBackLookAndEffect) {
  TForm1& f = Start();
  Show();
  TPanel* sw = f.*GetParam().panel;
  ExpectShows(f, sw, true);
  const int left = f.Button1->Left();
  for (bool on : {false, true}) {
    f.Button1->SetLeft(kNoLayoutLeft);
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
    ExpectShows(f, sw, on);
    EXPECT_EQ(f.Button1->Left(), GetParam().asksLayout ? left : kNoLayoutLeft);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_P(SwitchFlips, AnyBevelButRaisedCountsAsOn) {
  TForm1& f = Start();
  Show();
  TPanel* sw = f.*GetParam().panel;
  sw->SetBevelOuter(bvNone);
  QTest::mouseClick(sw, Qt::LeftButton, {}, sw->rect().center());
  ExpectShows(f, sw, false);
}

TEST_P(SwitchFlips, FastDoubleClickFlipsOnce) {
  TForm1& f = Start();
  Show();
  TPanel* sw = f.*GetParam().panel;
  // Through the window, as the window system reports it: press, release,
  // press, release in quick succession.
  QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, {}, sw->mapTo(&f, sw->rect().center()));
  ExpectShows(f, sw, false);
}

TEST_P(SwitchFlips, PressOutsideOrWithAnotherButtonIsNoClick) {
  TForm1& f = Start();
  Show();
  TPanel* sw = f.*GetParam().panel;
  QTest::mouseClick(sw, Qt::RightButton, {}, sw->rect().center());
  // Pressed on the switch, released beside it.
  QTest::mousePress(sw, Qt::LeftButton, {}, sw->rect().center());
  QTest::mouseRelease(sw, Qt::LeftButton, {}, QPoint(sw->width() + 5, sw->height() / 2));
  ExpectShows(f, sw, true);
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchFlips, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

using Switches = AppTest;

TEST_F(Switches, KeepDecidesAtExitWhetherTheSheetsStay) {
  for (bool keep : {false, true}) {
    Settings("keep=1\r\n");
    TForm1& f = Start();
    Show();
    if (!keep) QTest::mouseClick(f.Panel4, Qt::LeftButton, {}, f.Panel4->rect().center());
    ASSERT_TRUE(Close());
    EXPECT_EQ(std::filesystem::exists(Sheet(0)), keep);
    EXPECT_EQ(Ini("keep"), keep ? "1" : "0");
  }
}

TEST_F(Switches, TitleOffKeepsTheOuterRectangleTheSheetsAndTheSelection) {
  Settings("tabcount=3\r\ntabnum=1\r\nleft=200\r\ntop=150\r\nwidth=400\r\nheight=250\r\n");
  for (int n = 0; n < 3; ++n) WriteBytes(Sheet(n), "sheet " + std::to_string(n) + "\r\nsecond line");
  TForm1& f = Start();
  Show();
  QTextCursor cursor = f.Memo1->textCursor();
  cursor.setPosition(2);
  cursor.setPosition(9, QTextCursor::KeepAnchor);
  f.Memo1->setTextCursor(cursor);
  const QRect outer(f.Left(), f.Top(), f.Width(), f.Height());
  const auto stamps = SheetStamps(3);

  for (bool titleOn : {false, true}) {
    QTest::mouseClick(f.Panel3, Qt::LeftButton, {}, f.Panel3->rect().center());
    EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), outer) << titleOn;
    EXPECT_EQ(MemoText(), "sheet 1\r\nsecond line");
    EXPECT_EQ(f.Memo1->textCursor().selectionStart(), 2);
    EXPECT_EQ(f.Memo1->textCursor().selectionEnd(), 9);
    EXPECT_EQ(f.TabControl1->Tabs.Count(), 3);
    EXPECT_EQ(f.TabControl1->TabIndex(), 1);
    EXPECT_EQ(form->CurrentSheet, 1);
    EXPECT_EQ(SheetStamps(3), stamps);  // nothing stored or loaded

    // Without a title bar a 2-pixel edge of Panel0 shows on all four sides.
    const int edge = titleOn ? 0 : 2;
    EXPECT_EQ(f.Panel0->geometry(), f.rect());
    EXPECT_EQ(f.TabControl1->geometry().topLeft(), QPoint(edge, edge));
    EXPECT_EQ(f.Panel1->geometry().left(), edge);
    EXPECT_EQ(f.Panel1->geometry().right(), f.Panel0->width() - 1 - edge);
    EXPECT_EQ(f.Panel1->geometry().bottom(), f.Panel0->height() - 1 - edge);
    EXPECT_EQ(f.Panel1->Width(), f.ClientWidth() - 2 * edge);
  }
  EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(Switches, OnTopKeepsTheWindowInPlace) {
  Settings("left=300\r\ntop=120\r\n");
  TForm1& f = Start();
  Show();
  const QRect outer(f.Left(), f.Top(), f.Width(), f.Height());
  for (int i = 0; i < 2; ++i) {
    QTest::mouseClick(f.Panel2, Qt::LeftButton, {}, f.Panel2->rect().center());
    EXPECT_EQ(QRect(f.Left(), f.Top(), f.Width(), f.Height()), outer);
    EXPECT_TRUE(f.isVisible());
  }
}

// The caption fits the switch as its width was measured: "On top" plus a
// blank in the window font, drawn at the switch font size inside a 1-pixel bevel.
TEST_F(Switches, CaptionsAreCentredInsideTheBevel) {
  TForm1& f = Start();
  Show();
  for (TPanel* sw : {f.Panel2, f.Panel3, f.Panel4}) {
    const int text = QFontMetrics(sw->font()).horizontalAdvance(sw->Caption());
    EXPECT_LE(text, sw->ClientArea().width()) << sw->Caption().toStdString();

    // Ink columns of the drawn caption, between the bevel lines.
    const QImage image = sw->grab().toImage();
    int first = -1, last = -1;
    for (int x = 1; x < image.width() - 1; ++x)
      for (int y = 1; y < image.height() - 1; ++y)
        if (qGray(image.pixel(x, y)) < 110) {
          if (first < 0) first = x;
          last = x;
        }
    ASSERT_GE(first, 1) << sw->Caption().toStdString();
    EXPECT_LE(last, image.width() - 2) << sw->Caption().toStdString();
    const int leftGap = first - 1, rightGap = image.width() - 2 - last;
    EXPECT_LE(std::abs(leftGap - rightGap), 2) << sw->Caption().toStdString();
  }
}

TEST_F(Switches, BevelsTakeLightMidAndShadowFromThePalette) {
  TForm1& f = Start();
  Show();
  // On top starts raised, Title lowered: the outer ring in light and shadow,
  // the inner ring in mid on the shaded side.
  struct Case {
    TPanel* sw;
    QPalette::ColorRole topLeft, bottomRight, innerTopLeft, innerBottomRight;
  };
  for (const Case& c : {Case{f.Panel2, QPalette::Light, QPalette::Shadow, QPalette::Light, QPalette::Mid},
                        Case{f.Panel3, QPalette::Shadow, QPalette::Light, QPalette::Mid, QPalette::Light}}) {
    const QImage image = c.sw->grab().toImage();
    auto role = [&c](QPalette::ColorRole r) { return c.sw->palette().color(r).rgb(); };
    const int w = image.width(), h = image.height();
    const std::string what = c.sw->Caption().toStdString();
    EXPECT_EQ(image.pixel(w / 2, 0), role(c.topLeft)) << what;
    EXPECT_EQ(image.pixel(0, h / 2), role(c.topLeft)) << what;
    EXPECT_EQ(image.pixel(w / 2, h - 1), role(c.bottomRight)) << what;
    EXPECT_EQ(image.pixel(w - 1, h / 2), role(c.bottomRight)) << what;
    EXPECT_EQ(image.pixel(w / 2, 1), role(c.innerTopLeft)) << what;
    EXPECT_EQ(image.pixel(w - 2, 2), role(c.innerBottomRight)) << what;
  }
}

// Drags with the live left-button state scripted.
class Drag : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Settings("title=0\r\nleft=300\r\ntop=200\r\n");
    SetLeftMouseButtonProbe([this] { return leftHeld; });
  }
  void TearDown() override {
    SetLeftMouseButtonProbe(nullptr);
    AppTest::TearDown();
  }
  bool leftHeld = false;
};

struct DragCase {
  const char* name;
  std::optional<std::pair<Qt::MouseButton, QPoint>> press;
  bool leftHeld;
  QPoint move;
  QPoint origin;  // DragOrigin afterwards
  QPoint shift;   // how far the window moves
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragCases : public Drag, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragCases, MovesByThePointersOffsetFromThePressedPoint) {
  const DragCase& c = GetParam();
  TForm1& f = Start();
  Show();
  form->DragOrigin = QPoint(0, 0);  // as a new run starts
  if (c.press) f.Panel0MouseDown(f.Panel0, c.press->first, c.press->second.x(), c.press->second.y());
  leftHeld = c.leftHeld;
  const QPoint before(f.Left(), f.Top());
  const QSize size(f.Width(), f.Height());
  f.Panel0MouseMove(f.Panel0, c.move.x(), c.move.y());
  EXPECT_EQ(form->DragOrigin, c.origin);
  EXPECT_EQ(QPoint(f.Left(), f.Top()), before + c.shift);
  EXPECT_EQ(QSize(f.Width(), f.Height()), size);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, DragCases,
    ::testing::Values(
        DragCase{"LeftHeld", std::pair{Qt::LeftButton, QPoint(1, 40)}, true, QPoint(31, 20), {1, 40}, {30, -20}},
        DragCase{"NoButtonHeld", std::pair{Qt::LeftButton, QPoint(1, 40)}, false, QPoint(31, 20), {1, 40}, {0, 0}},
        DragCase{"RightPressOnlySetsTheOrigin", std::pair{Qt::RightButton, QPoint(3, 4)}, false, QPoint(50, 50),
                 {3, 4}, {0, 0}},
        DragCase{"MoveBeforeAnyPressUsesZero", std::nullopt, true, QPoint(7, -5), {0, 0}, {7, -5}},
        DragCase{"NoBoundOffTheScreen", std::pair{Qt::LeftButton, QPoint(1, 1)}, true, QPoint(-5000, -3000), {1, 1},
                 {-5001, -3001}}),
    [](const auto& info) { return std::string(info.param.name); });

// Real mouse events through the window: the press on the edge captures the
// mouse, so the window follows a pointer that runs ahead of it.
TEST_F(Switches, DraggedEdgeStaysUnderThePointer) {
  Settings("title=0\r\nleft=300\r\ntop=200\r\n");
  TForm1& f = Start();
  Show();
  QWindow* window = f.windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint start(f.Left(), f.Top());
  const QPoint pressed(1, 40);  // on Panel0's left edge
  const QPoint grip = start + pressed;  // the pointer, on the screen
  QTest::mousePress(window, Qt::LeftButton, {}, pressed);
  ASSERT_EQ(form->DragOrigin, pressed);

  // Far into the tab control, then above the window altogether.
  for (const QPoint pointer : {grip + QPoint(120, 90), grip + QPoint(400, -130)}) {
    QTest::mouseMove(window, pointer - QPoint(f.Left(), f.Top()));
    EXPECT_EQ(QPoint(f.Left(), f.Top()) + pressed, pointer);
  }
  const QPoint dropped(f.Left(), f.Top());
  QTest::mouseRelease(window, Qt::LeftButton, {}, grip + QPoint(400, -130) - dropped);
  QTest::mouseMove(window, QPoint(30, 30));
  EXPECT_EQ(QPoint(f.Left(), f.Top()), dropped);
}

// A press on a control inside the edge, then moves with the left button held:
// the moves belong to that control's press and never drag the window.
TEST_F(Drag, PressesInsideTheEdgeDragNothing) {
  struct Where {
    const char* name;
    std::function<QPoint(const TForm1&)> point;  // in the window
    QPoint move;                                 // where the pointer goes from there
  };
  const auto inWindow = [](const QWidget* w, QPoint p) { return w->mapTo(w->window(), p); };
  const Where places[] = {
      {"tab 0, slipping", [&](const TForm1& f) { return inWindow(f.TabControl1, QPoint(14, 6)); }, QPoint(2, 1)},
      {"empty tab strip", [&](const TForm1& f) { return inWindow(f.TabControl1, QPoint(f.TabControl1->width() - 30, 6)); },
       QPoint(-80, 60)},
      {"editor", [&](const TForm1& f) { return inWindow(f.Memo1, f.Memo1->rect().center()); }, QPoint(60, 25)},
      {"bar", [&](const TForm1& f) { return inWindow(f.Panel1, QPoint(f.Panel4->geometry().right() + 2, 6)); },
       QPoint(50, -40)},
  };
  for (const bool titleOn : {true, false}) {
    Settings(titleOn ? "title=1\r\nleft=300\r\ntop=200\r\n" : "title=0\r\nleft=300\r\ntop=200\r\n");
    TForm1& f = Start();
    Show();
    QWindow* window = f.windowHandle();
    ASSERT_NE(window, nullptr);
    for (const Where& w : places) {
      SCOPED_TRACE(testing::Message() << w.name << (titleOn ? ", Title on" : ", Title off"));
      const QPoint before(f.Left(), f.Top());
      const QPoint pressed = w.point(f);
      form->DragOrigin = QPoint(0, 0);
      QTest::mousePress(window, Qt::LeftButton, {}, pressed);
      leftHeld = true;
      for (const QPoint step : {w.move / 2, w.move}) QTest::mouseMove(window, pressed + step);
      leftHeld = false;
      QTest::mouseRelease(window, Qt::LeftButton, {}, pressed + w.move);
      EXPECT_EQ(QPoint(f.Left(), f.Top()), before);
    }
  }
}

// A window that does not follow the drag (a manager that refuses the move):
// each move reaches Panel0 at the same point of the unmoved window, and the
// window goes to the place at the press plus the pointer's way since, never
// further with each move.
TEST_F(Drag, WindowThatDoesNotFollowIsNotSentFurtherWithEachMove) {
  QPoint pointer(301, 240);
  SetMousePointerProbe([&pointer] { return std::optional<QPoint>(pointer); });
  TForm1& f = Start();
  Show();
  const QPoint start(f.Left(), f.Top());
  f.Panel0MouseDown(f.Panel0, Qt::LeftButton, 1, 40);
  leftHeld = true;
  pointer += QPoint(60, 40);
  for (int i = 0; i < 5; ++i) f.Panel0MouseMove(f.Panel0, 61, 80);  // as if the window had stayed
  EXPECT_EQ(QPoint(f.Left(), f.Top()), start + QPoint(60, 40));
  pointer -= QPoint(60, 40);
  f.Panel0MouseMove(f.Panel0, 1, 40);
  EXPECT_EQ(QPoint(f.Left(), f.Top()), start) << "back where it was";
  SetMousePointerProbe(nullptr);
}

TEST_F(Switches, NoPressReachesTheEdgeWhileTitleIsOn) {
  TForm1& f = Start();
  Show();
  form->DragOrigin = QPoint(77, 77);
  QTest::mousePress(f.windowHandle(), Qt::LeftButton, {}, QPoint(1, 40));
  QTest::mouseRelease(f.windowHandle(), Qt::LeftButton, {}, QPoint(1, 40));
  EXPECT_EQ(form->DragOrigin, QPoint(77, 77));
}

TEST_F(Switches, LetteringSetsTheCaptionOnlyWhileTitleIsOn) {
  TForm1& f = Start();
  Show();
  for (bool titleOn : {false, true}) {
    QTest::mouseClick(f.Panel3, Qt::LeftButton, {}, f.Panel3->rect().center());
    f.SetCaption(QStringLiteral("changed"));
    f.FormPaint(&f);
    EXPECT_EQ(f.Caption(), titleOn ? TitleText : QStringLiteral("changed"));
  }
}

TEST_F(Switches, WindowRaisesOnPaintWhenExposed) {
  TForm1& f = Start();
  int paints = 0;
  const auto paint = f.OnPaint;
  f.OnPaint = [&] {
    ++paints;
    paint();
  };
  Show();
  // The panels cover the whole client area, yet the exposure is followed by
  // the lettering, right after Qt's own painting.
  QApplication::processEvents();
  EXPECT_GT(paints, 0);
}

TEST_F(Switches, LayoutsEndWithTheLetteringOnTopAsksForNone) {
  TForm1& f = Start();
  Show();
  f.SetCaption(QStringLiteral("changed"));
  QTest::mouseClick(f.Panel2, Qt::LeftButton, {}, f.Panel2->rect().center());
  EXPECT_EQ(f.Caption(), QStringLiteral("changed"));
  QTest::mouseClick(f.Panel4, Qt::LeftButton, {}, f.Panel4->rect().center());
  EXPECT_EQ(f.Caption(), TitleText);
  f.SetCaption(QStringLiteral("changed"));
  f.Resize();
  EXPECT_EQ(f.Caption(), TitleText);
}

}  // namespace
