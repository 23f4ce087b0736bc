// The window's own title band, where the desktop's title bars cannot show
// what the program letters on the screen: the band and edges count as the
// frame, so the stored place and size mean the same under every desktop.
#include <QImage>
#include <QPixmap>

#include "TScreen.h"
#include "TTitleBand.h"
#include "app_test_support.h"
#include "title_band.h"

namespace {

class OwnBand : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    TForm::ChooseOwnTitleBand(true);
  }
  void TearDown() override {
    AppTest::TearDown();
    TForm::ChooseOwnTitleBand(std::nullopt);
  }
  static QRect Outer(const TForm1& f) { return QRect(f.Left(), f.Top(), f.Width(), f.Height()); }
  static TTitleBand* BandOf(const TForm1& f) { return f.findChild<TTitleBand*>(); }
};

TEST_F(OwnBand, BandAndEdgesCountAsTheFrameAndTheStoredPlaceComesBack) {
  Settings("title=1\r\nkeep=1\r\nleft=200\r\ntop=150\r\nwidth=330\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  ASSERT_NE(f.TitleBand(), nullptr);
  EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint)) << "the manager draws no frame";
  EXPECT_EQ(f.FrameExtents(), QMargins());
  const QMargins m = f.OwnFrame();
  EXPECT_GE(m.top(), 24);
  EXPECT_EQ(m, TitleBandFrame(m.top()));
  EXPECT_EQ(Outer(f), QRect(200, 150, 330 + m.left() + m.right(), 170 + m.top() + m.bottom()));
  EXPECT_EQ(f.ClientWidth(), 330);
  EXPECT_EQ(f.ClientHeight(), 170);
  EXPECT_EQ(f.Panel0->geometry(), QRect(m.left(), m.top(), 330, 170));
  EXPECT_EQ(f.TitleBand()->geometry(), QRect(0, 0, f.width(), m.top()));
  EXPECT_TRUE(f.TitleBand()->isVisible());
  ASSERT_TRUE(Close());
  EXPECT_EQ(Ini("left") + "," + Ini("top") + "," + Ini("width") + "," + Ini("height"), "200,150,330,170");
}

// Title off takes the band and edges away inside the same outer rectangle
// (the client area grows by them), and on brings them back.
TEST_F(OwnBand, TitleSwitchKeepsTheOuterRectangle) {
  Settings("title=1\r\nleft=200\r\ntop=150\r\nwidth=330\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  const QRect outer = Outer(f);
  const QMargins m = f.OwnFrame();
  QTest::mouseClick(f.Panel3, Qt::LeftButton, {}, f.Panel3->rect().center());
  QApplication::processEvents();
  EXPECT_EQ(f.TitleBand(), nullptr);
  EXPECT_FALSE(BandOf(f)->isVisible());
  EXPECT_TRUE(f.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(Outer(f), outer);
  EXPECT_EQ(QSize(f.ClientWidth(), f.ClientHeight()), outer.size());
  EXPECT_EQ(f.Panel0->geometry(), f.rect());
  EXPECT_EQ(f.Panel0->BevelOuter(), bvRaised);

  QTest::mouseClick(f.Panel3, Qt::LeftButton, {}, f.Panel3->rect().center());
  QApplication::processEvents();
  ASSERT_NE(f.TitleBand(), nullptr);
  EXPECT_EQ(f.OwnFrame(), m);
  EXPECT_EQ(Outer(f), outer);
  EXPECT_EQ(QSize(f.ClientWidth(), f.ClientHeight()), QSize(330, 170));
}

// The lettering lands on the band at the offsets it has on a title bar: the
// word's black shadow from Left + 33, centred in the band over the edge below.
TEST_F(OwnBand, LetteringLandsOnTheBand) {
  Settings("title=1\r\nleft=200\r\ntop=150\r\nwidth=600\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  f.FormPaint(&f);
  QApplication::processEvents();
  TTitleBand* band = f.TitleBand();
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(f.Caption(), TitleText);
  const QImage image = band->grab().toImage();
  int first = -1, top = -1, bottom = -1, dark = 0;
  // Left of 24 lies the icon.
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 24; x < image.width() / 2; ++x) {
      if (qGray(image.pixel(x, y)) >= 40) continue;
      ++dark;
      if (first < 0 || x < first) first = x;
      if (top < 0) top = y;
      bottom = y;
    }
  }
  EXPECT_GE(first, 33);
  EXPECT_LE(first, 35);
  EXPECT_GE(dark, 20);
  // Centred as on a title bar: (outer height - client height - word) / 2.
  const int band_and_edge = f.Height() - f.ClientHeight();
  EXPECT_NEAR((top + bottom) / 2.0, band_and_edge / 2.0, 3.0);
  // The caption keeps clear of the lettering.
  const TitleBandLayout l = LayOutTitleBand(band->width(), band->height(), band->LetteringEnd());
  EXPECT_GT(band->LetteringEnd(), 32 + 60);
  ASSERT_FALSE(l.caption.isEmpty());
  EXPECT_GE(l.caption.left(), band->LetteringEnd() + 16);

  // Title off: nothing is lettered, the caption stays as it is.
  QTest::mouseClick(f.Panel3, Qt::LeftButton, {}, f.Panel3->rect().center());
  f.SetCaption(QStringLiteral("changed"));
  f.FormPaint(&f);
  EXPECT_EQ(f.Caption(), QStringLiteral("changed"));
}

TEST_F(OwnBand, ButtonsMinimiseMaximiseAndClose) {
  Settings("title=1\r\nkeep=1\r\nleft=200\r\ntop=150\r\nwidth=400\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  TTitleBand* band = f.TitleBand();
  ASSERT_NE(band, nullptr);
  const TitleBandLayout l = LayOutTitleBand(band->width(), band->height(), band->LetteringEnd());

  QTest::mouseClick(band, Qt::LeftButton, {}, l.maximise.center());
  EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
  QTest::mouseClick(band, Qt::LeftButton, {}, l.maximise.center());
  EXPECT_FALSE(f.windowState() & Qt::WindowMaximized);
  // A double click on the band itself maximises, and again restores.
  const QPoint empty((l.caption.left() + l.minimise.left()) / 2, band->height() / 2);
  QTest::mouseDClick(band, Qt::LeftButton, {}, empty);
  EXPECT_TRUE(f.windowState() & Qt::WindowMaximized);
  QTest::mouseDClick(band, Qt::LeftButton, {}, empty);
  EXPECT_FALSE(f.windowState() & Qt::WindowMaximized);
  // A press on a button released elsewhere does nothing.
  QTest::mousePress(band, Qt::LeftButton, {}, l.close.center());
  QTest::mouseRelease(band, Qt::LeftButton, {}, l.minimise.center());
  EXPECT_TRUE(f.isVisible());
  EXPECT_FALSE(f.isMinimized());

  QTest::mouseClick(band, Qt::LeftButton, {}, l.minimise.center());
  EXPECT_TRUE(f.isMinimized());
  f.showNormal();
  QApplication::processEvents();

  QTest::mouseClick(band, Qt::LeftButton, {}, l.close.center());
  EXPECT_FALSE(f.isVisible()) << "closed as the title bar's close button closes";
  EXPECT_EQ(Ini("width"), "400");
}

// Where no window manager takes the move (offscreen here), the band drags
// the window itself: the place at the press plus the pointer's way since.
TEST_F(OwnBand, BandDragsTheWindowByThePointersWaySinceThePress) {
  Settings("title=1\r\nleft=200\r\ntop=150\r\nwidth=400\r\nheight=170\r\n");
  TForm1& f = Start();
  Show();
  QWindow* window = f.windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint press(150, 12);  // on the band, clear of its top rows and buttons
  const QPoint grip = QPoint(f.Left(), f.Top()) + press;
  QTest::mousePress(window, Qt::LeftButton, {}, press);
  for (const QPoint way : {QPoint(10, 5), QPoint(60, 40), QPoint(-300, -200)}) {
    // Where the pointer is on the screen, told in the window's pixels.
    QTest::mouseMove(window, grip + way - QPoint(f.Left(), f.Top()));
    EXPECT_EQ(QPoint(f.Left(), f.Top()), QPoint(200, 150) + way);
  }
  QTest::mouseRelease(window, Qt::LeftButton, {}, press);
}

}  // namespace
