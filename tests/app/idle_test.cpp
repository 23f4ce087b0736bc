// Quiet when idle: the window left alone stops blinking its caret (shown
// steadily) and no timer of the program fires until input comes; input
// brings the blinking back at once; a window without the focus sets no timer.
// The quiet time is shortened here; the program waits ten seconds.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTextCursor>
#include <QTimerEvent>
#include <QWheelEvent>
#include <chrono>

#include "app_test_support.h"
#include "idle_caret.h"
#include "sheet_stores.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kQuietAfter = 2000ms;

// Counts the timer events the main thread delivers, and to which objects.
class TimerEvents : public QObject {
 public:
  TimerEvents() { QCoreApplication::instance()->installEventFilter(this); }
  int count = 0;
  int toEditor = 0;     // to the editor or its parts (the caret's blink)
  QStringList whose;    // receivers' classes, for a failure's message
  QPointer<QWidget> editor;
  void Reset() { count = toEditor = 0, whose.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer) {
      ++count;
      whose << QString::fromLatin1(watched->metaObject()->className()) + u'/' +
                   (watched->parent() ? QString::fromLatin1(watched->parent()->metaObject()->className()) : QString());
      for (QObject* o = watched; o != nullptr; o = o->parent())
        if (o == editor.data()) {
          ++toEditor;
          break;
        }
    }
    return false;
  }
};

class QuietWhenIdle : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    flashTime_ = QGuiApplication::styleHints()->cursorFlashTime();
  }
  void TearDown() override {
    AppTest::TearDown();
    WaitForSheetStores();
    QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
  }

  // The window shown, active, the editor focused, the caret at the end of
  // an empty last line (nothing drawn beside it), that edit stored.
  TForm1& StartFocused() {
    TForm1& f = Start();
    Show();
    f.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Memo1->setFocus();
    f.Memo1->moveCursor(QTextCursor::End);
    f.Memo1->insertPlainText(QStringLiteral("\n"));
    EXPECT_TRUE(QTest::qWaitFor([&f] { return !f.Memo1->document()->isModified(); }, 5000));
    WaitForSheetStores();
    timers.editor = f.Memo1;
    return f;
  }

  // Whether the caret is drawn: the editor painted now shows ink at the
  // caret's place, which an empty line has nowhere else.
  bool CaretDrawn() const {
    QWidget* viewport = form->Memo1->viewport();
    const QImage shot = viewport->grab().toImage();
    const QRect caret = form->Memo1->cursorRect();
    const QRgb base = form->Memo1->palette().color(QPalette::Base).rgb();
    for (int x = caret.left(); x <= caret.left() + 1; ++x)
      if (shot.rect().contains(x, caret.center().y()) && shot.pixel(x, caret.center().y()) != base) return true;
    return false;
  }

  // The caret in `samples` pictures spread over `span`, all drawn.
  bool CaretSteady(int samples, std::chrono::milliseconds span) const {
    for (int i = 0; i < samples; ++i) {
      if (!CaretDrawn()) return false;
      QTest::qWait(static_cast<int>(span.count() / samples));
    }
    return true;
  }

  TimerEvents timers;
  int flashTime_ = 0;
};

TEST_F(QuietWhenIdle, CaretStopsBlinkingAfterTheQuietTimeAndInputBringsItBack) {
  TForm1& f = StartFocused();
  IdleCaret idle(kQuietAfter);
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  ASSERT_GE(flash, 2) << "the platform blinks";

  // Input within the quiet time keeps it blinking: the timer measures from the last input.
  timers.Reset();
  QTest::qWait(static_cast<int>(kQuietAfter.count() * 2 / 3));
  QTest::keyClick(f.Memo1, Qt::Key_Left);
  QElapsedTimer sinceKey;
  sinceKey.start();
  QTest::qWait(static_cast<int>(kQuietAfter.count() * 2 / 3));
  // Unless a busy machine let the whole quiet time pass since the key.
  if (sinceKey.elapsed() < kQuietAfter.count()) {
    EXPECT_FALSE(idle.Quiet()) << "quiet although input came within the quiet time";
  }
  EXPECT_GE(timers.toEditor, 2) << "the caret blinks while the user works";

  ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, static_cast<int>(kQuietAfter.count() * 3)));
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  QTest::keyClick(f.Memo1, Qt::Key_End);  // wakes it: the caret back at the line's end
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, static_cast<int>(kQuietAfter.count() * 3)));

  timers.Reset();
  EXPECT_TRUE(CaretSteady(5, 2s)) << "the caret is hidden at some moment while quiet";
  EXPECT_EQ(timers.count, 0) << "timers fired while idle: " << timers.whose.join(u' ').toStdString();

  // A key: blinking at once, with the desktop's period.
  QTest::keyClick(f.Memo1, Qt::Key_Left);
  QTest::keyClick(f.Memo1, Qt::Key_End);
  EXPECT_FALSE(idle.Quiet());
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flash);
  timers.Reset();
  QTest::qWait(2 * flash);
  EXPECT_GE(timers.toEditor, 2) << "no blinking after a key";

  // The wheel over the editor wakes it too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, static_cast<int>(kQuietAfter.count() * 3)));
  const QPointF at(5, 5);
  QWheelEvent wheel(at, f.Memo1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(f.Memo1->viewport(), &wheel);
  EXPECT_FALSE(idle.Quiet());
  timers.Reset();
  QTest::qWait(2 * flash);
  EXPECT_GE(timers.toEditor, 2) << "no blinking after the wheel";
}

TEST_F(QuietWhenIdle, AfterTypingAndItsAutosaveNoTimerFires) {
  TForm1& f = StartFocused();
  IdleCaret idle(kQuietAfter);
  QTest::keyClicks(f.Memo1, QStringLiteral("noted"));
  // The autosave's timers run while its store is pending, then stop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !f.Memo1->document()->isModified(); }, 5000));
  WaitForSheetStores();
  EXPECT_TRUE(ReadBytes(Sheet(0)).ends_with("noted"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, static_cast<int>(kQuietAfter.count() * 3)));

  timers.Reset();
  QTest::qWait(3000);
  EXPECT_EQ(timers.count, 0) << "timers fired while idle: " << timers.whose.join(u' ').toStdString();
  EXPECT_TRUE(CaretDrawn());
}

TEST_F(QuietWhenIdle, AWindowWithoutTheFocusSetsNoTimer) {
  TForm1& f = StartFocused();
  IdleCaret idle(kQuietAfter);
  // Another program takes the focus: no window of ours is active.
  QApplication::setActiveWindow(nullptr);
  ASSERT_EQ(QApplication::activeWindow(), nullptr);
  // The change itself is answered once: the title's lettering is redrawn
  // after the window manager's repaint of the frame.
  QTest::qWait(300);

  timers.Reset();
  QTest::qWait(static_cast<int>(kQuietAfter.count() * 2));
  EXPECT_EQ(timers.count, 0) << "timers fired without the focus: " << timers.whose.join(u' ').toStdString();

  // Back to the front: blinking again, and quiet again after the quiet time.
  QApplication::setActiveWindow(&f);
  ASSERT_EQ(QApplication::activeWindow(), &f);
  f.Memo1->setFocus();
  EXPECT_FALSE(idle.Quiet());
  timers.Reset();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  QTest::qWait(2 * flash);
  EXPECT_GE(timers.toEditor, 2) << "no blinking back at the front";
  EXPECT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, static_cast<int>(kQuietAfter.count() * 3)));
}

TEST_F(QuietWhenIdle, GoingAwayBringsBackTheDesktopsBlinking) {
  StartFocused();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  {
    IdleCaret idle(100ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return idle.Quiet(); }, 3000));
    EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 0);
  }
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), flash);
}

}  // namespace
